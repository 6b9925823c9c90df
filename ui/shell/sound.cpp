#include "ui/shell/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>
#include <type_traits>

namespace {

// The audio stack (SDL2_mixer, SDL2 and the dozens of codec libraries they
// pull in) is loaded only when the first sound is wanted, so that it costs
// the start of the program nothing. Without it the trainer is silent.
const char* libraryName = "libSDL2_mixer-2.0.so.0";

struct AudioLibrary {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_SetHintWithPriority) SetHintWithPriority = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
    decltype(&SDL_RWFromFile) RWFromFile = nullptr;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&SDL_FreeWAV) FreeWAV = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
};

// Every function or none. The library stays loaded for the life of the
// process: its audio thread may still be winding down at exit.
bool LoadAudioLibrary(AudioLibrary& lib)
{
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "stukotei: no sound: %s\n", dlerror());
        return false;
    }
    bool complete = true;
    // dlsym on the mixer's handle also finds SDL2's functions, a dependency of it.
    const auto resolve = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            std::fprintf(stderr, "stukotei: no sound: %s lacks %s\n", libraryName, name);
            complete = false;
        }
    };
    resolve(lib.SetHint, "SDL_SetHint");
    resolve(lib.SetHintWithPriority, "SDL_SetHintWithPriority");
    resolve(lib.InitSubSystem, "SDL_InitSubSystem");
    resolve(lib.QuitSubSystem, "SDL_QuitSubSystem");
    resolve(lib.GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver");
    resolve(lib.RWFromFile, "SDL_RWFromFile");
    resolve(lib.LoadWAV_RW, "SDL_LoadWAV_RW");
    resolve(lib.FreeWAV, "SDL_FreeWAV");
    resolve(lib.OpenAudio, "Mix_OpenAudio");
    resolve(lib.QuerySpec, "Mix_QuerySpec");
    resolve(lib.AllocateChannels, "Mix_AllocateChannels");
    resolve(lib.LoadWAV, "Mix_LoadWAV");
    resolve(lib.FreeChunk, "Mix_FreeChunk");
    resolve(lib.PlayChannel, "Mix_PlayChannel");
    resolve(lib.HaltChannel, "Mix_HaltChannel");
    resolve(lib.Playing, "Mix_Playing");
    resolve(lib.CloseAudio, "Mix_CloseAudio");
    return complete;
}

bool OpenMixer(const AudioLibrary& lib)
{
    if (lib.InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (lib.OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) == 0)
        return true;
    lib.QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// How long the sound in a WAV file lasts, read without a device.
std::optional<std::chrono::milliseconds> WavLength(const AudioLibrary& lib, const char* file)
{
    SDL_AudioSpec wavFormat;
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    if (!lib.LoadWAV_RW(lib.RWFromFile(file, "rb"), 1, &wavFormat, &samples, &bytes))
        return std::nullopt;
    lib.FreeWAV(samples);
    const long long bytesPerSecond = 1LL * wavFormat.freq * wavFormat.channels * (SDL_AUDIO_BITSIZE(wavFormat.format) / 8);
    return std::chrono::milliseconds(bytesPerSecond > 0 ? 1000LL * bytes / bytesPerSecond : 0);
}

}  // namespace

struct Sound::Impl {
    AudioLibrary lib;
    bool open = false;
    int bytesPerSecond = 0;  // of the opened device, to know how long a chunk lasts
    std::array<Mix_Chunk*, 5> chunks{};
    // With SDL's silent driver nothing is heard and no device stays open:
    // only the time each sound takes is kept.
    bool silent = false;
    std::array<std::optional<std::chrono::milliseconds>, 5> silentLengths{};
};

void Sound::UseLibrary(const char* fileName)
{
    libraryName = fileName;
}

Sound& Sound::Instance()
{
    static Sound sound;
    return sound;
}

Sound::Sound() : impl(new Impl)
{
    AudioLibrary& lib = impl->lib;
    if (!LoadAudioLibrary(lib))
        return;
    // SDL would otherwise turn Ctrl+C and SIGTERM into events nobody reads,
    // and the trainer could no longer be stopped from outside.
    lib.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // ALSA loads without a card and fails only on opening; then, as without
    // any server, SDL's silent driver takes over.
    lib.SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa,dummy");
    if (!OpenMixer(lib)) {
        lib.SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenMixer(lib))
            return;
    }
    const char* driver = lib.GetCurrentAudioDriver();
    if (driver && std::string_view(driver) == "dummy") {
        // Closed again: it would wake its thread every few milliseconds, all
        // the time, to mix for nobody. The sounds keep their lengths, read
        // from their files, so the end sound still takes as long as with a
        // device.
        lib.CloseAudio();
        lib.QuitSubSystem(SDL_INIT_AUDIO);
        impl->silent = true;
        return;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    lib.QuerySpec(&frequency, &format, &channels);
    impl->bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    // One channel: a new sound always cuts the previous one.
    lib.AllocateChannels(1);
    impl->open = true;
}

Sound::~Sound()
{
    if (impl->open) {
        const AudioLibrary& lib = impl->lib;
        lib.HaltChannel(-1);
        for (Mix_Chunk* chunk : impl->chunks)
            if (chunk)
                lib.FreeChunk(chunk);
        lib.CloseAudio();
        lib.QuitSubSystem(SDL_INIT_AUDIO);
    }
    delete impl;
}

std::optional<std::chrono::milliseconds> Sound::Start(SoundId sound)
{
    const AudioLibrary& lib = impl->lib;
    const auto index = static_cast<std::size_t>(sound);
    // Loaded on first use from the working directory and kept. A missing
    // file is silence, and is looked for again next time (a failed open
    // costs microseconds).
    if (impl->silent) {
        std::optional<std::chrono::milliseconds>& length = impl->silentLengths[index];
        if (!length)
            length = WavLength(lib, SoundFileName(sound));
        return length;
    }
    if (!impl->open)
        return std::nullopt;
    Mix_Chunk*& chunk = impl->chunks[index];
    if (!chunk)
        chunk = lib.LoadWAV(SoundFileName(sound));
    if (!chunk || lib.PlayChannel(0, chunk, 0) != 0) {
        lib.HaltChannel(0);
        return std::nullopt;
    }
    return std::chrono::milliseconds(impl->bytesPerSecond > 0 ? 1000LL * chunk->alen / impl->bytesPerSecond : 0);
}

void Sound::Play(SoundId sound)
{
    Start(sound);
}

void Sound::PlayToEnd(SoundId sound)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::optional<std::chrono::milliseconds> length = Start(sound);
    if (!length)
        return;
    // The GUI thread waits here on purpose: nothing may happen before the
    // end sound has finished. The mixer lets go of a chunk as soon as it has
    // handed it to the device, a few buffers before it is heard, so wait for
    // its full length too; a stuck device cannot hold us much longer.
    const auto heard = start + *length;
    if (impl->silent) {
        std::this_thread::sleep_until(heard);
        return;
    }
    const auto giveUp = heard + std::chrono::seconds(1);
    for (auto now = start; (impl->lib.Playing(0) || now < heard) && now < giveUp; now = Clock::now())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
