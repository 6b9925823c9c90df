#include "ui/shell/sound.h"

#include <SDL.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The format every sound is played in: that of the shipped files. A file
// in another format is converted to it once, when it is loaded; the device
// converts to whatever the output needs.
constexpr int kRate = 22050;
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
constexpr int kChannels = 1;
constexpr int kBytesPerSecond = kRate * kChannels * 2;
// 256 frames: about 12 ms a buffer, little enough that a key is heard at once.
constexpr Uint16 kBufferFrames = 256;

struct AudioLibrary {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_Quit) Quit = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver = nullptr;
    decltype(&SDL_RWFromFile) RWFromFile = nullptr;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&SDL_FreeWAV) FreeWAV = nullptr;
    decltype(&SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&SDL_ConvertAudio) ConvertAudio = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;
    decltype(&SDL_QueueAudio) QueueAudio = nullptr;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize = nullptr;
};

// ALSA reports every failed open on stderr, eight lines on a machine
// without a card; the sound layer says it once, in one line, itself.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(QuietAlsa);
    dlclose(alsa);  // SDL still holds it
}

// Every function or none. SDL2 alone is loaded, not a mixer with its codec
// libraries: one sound at a time needs no mixing. The library stays loaded
// for the life of the process.
bool LoadAudioLibrary(const char* libraryName, AudioLibrary& lib)
{
    void* handle = dlopen(libraryName, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "stukotei: no sound: %s\n", dlerror());
        return false;
    }
    bool complete = true;
    const auto resolve = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
        if (!function) {
            std::fprintf(stderr, "stukotei: no sound: %s lacks %s\n", libraryName, name);
            complete = false;
        }
    };
    resolve(lib.SetHint, "SDL_SetHint");
    resolve(lib.GetError, "SDL_GetError");
    resolve(lib.InitSubSystem, "SDL_InitSubSystem");
    resolve(lib.QuitSubSystem, "SDL_QuitSubSystem");
    resolve(lib.Quit, "SDL_Quit");
    resolve(lib.GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver");
    resolve(lib.RWFromFile, "SDL_RWFromFile");
    resolve(lib.LoadWAV_RW, "SDL_LoadWAV_RW");
    resolve(lib.FreeWAV, "SDL_FreeWAV");
    resolve(lib.BuildAudioCVT, "SDL_BuildAudioCVT");
    resolve(lib.ConvertAudio, "SDL_ConvertAudio");
    resolve(lib.OpenAudioDevice, "SDL_OpenAudioDevice");
    resolve(lib.CloseAudioDevice, "SDL_CloseAudioDevice");
    resolve(lib.PauseAudioDevice, "SDL_PauseAudioDevice");
    resolve(lib.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus");
    resolve(lib.QueueAudio, "SDL_QueueAudio");
    resolve(lib.ClearQueuedAudio, "SDL_ClearQueuedAudio");
    resolve(lib.GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
    return complete;
}

struct Clip {
    std::vector<Uint8> samples;  // in the play format
    Milliseconds length{};
};

// A sound file in the play format, or nothing when it is missing, is not a
// plain file (a FIFO would block the open for ever) or is no WAV SDL reads.
std::optional<Clip> LoadClip(const AudioLibrary& lib, const char* file)
{
    struct stat status {};
    if (stat(file, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!lib.LoadWAV_RW(lib.RWFromFile(file, "rb"), 1, &spec, &data, &bytes))
        return std::nullopt;
    Clip clip;
    SDL_AudioCVT cvt;
    int conversion = lib.BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, kFormat, kChannels, kRate);
    if (conversion == 0) {
        clip.samples.assign(data, data + bytes);
    } else if (conversion > 0) {
        clip.samples.resize(static_cast<std::size_t>(bytes) * static_cast<std::size_t>(cvt.len_mult));
        std::memcpy(clip.samples.data(), data, bytes);
        cvt.buf = clip.samples.data();
        cvt.len = static_cast<int>(bytes);
        if (lib.ConvertAudio(&cvt) == 0)
            clip.samples.resize(static_cast<std::size_t>(cvt.len_cvt));
        else
            conversion = -1;
    }
    lib.FreeWAV(data);
    if (conversion < 0)
        return std::nullopt;
    clip.samples.shrink_to_fit();
    clip.length = Milliseconds(1000LL * static_cast<long long>(clip.samples.size()) / kBytesPerSecond);
    return clip;
}

class SystemClock final : public SoundClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint when) override { std::this_thread::sleep_until(when); }
};

}  // namespace

// The window thread only hands requests to the sound thread and waits for
// its answers: opening a device takes milliseconds, and seconds where a
// sound server does not answer, which no key may wait for. The sound thread
// opens the device when a sound is wanted and closes it once nothing has
// sounded for a rest, so an idle trainer wakes nobody; its own timing is the
// system clock's, since it waits on a condition.
struct Sound::Impl {
    Impl(SoundClock& clock, Milliseconds rest) : clock(clock), rest(rest) {}

    SoundClock& clock;
    const Milliseconds rest;
    AudioLibrary lib;
    bool loaded = false;

    std::mutex mutex;
    std::condition_variable wake;      // a request, or the end
    std::condition_variable answered;  // a request was carried out; the thread ended
    // Guarded by mutex.
    std::optional<SoundId> wanted;
    unsigned long long wantedSerial = 0, answeredSerial = 0;
    std::optional<Milliseconds> answerLength;  // of the sound started for answeredSerial
    bool quit = false, ended = false;
    SDL_AudioDeviceID device = 0;

    // The sound thread's own.
    std::thread thread;
    bool silentDriver = false;  // SDL's silent driver asked for: keep the time only
    bool failureShown = false;
    std::chrono::steady_clock::time_point nextOpen{}, restFrom{};
    std::array<std::optional<Clip>, 5> clips;

    void Run();
    std::optional<Milliseconds> Start(SoundId sound);
    const Clip* ClipOf(SoundId sound);
    void OpenDevice();
    void CloseDevice();
    void Fail(const char* reason);
    Uint32 Queued();
};

void Sound::Impl::Run()
{
    // The files are read while the trainer waits for its user, not at the first key.
    for (SoundId sound : {SoundId::MsgType, SoundId::MsgBack, SoundId::MsgBell, SoundId::Message, SoundId::Auth})
        ClipOf(sound);
    std::unique_lock lock(mutex);
    while (!quit) {
        if (wanted) {
            const SoundId sound = *wanted;
            const unsigned long long serial = wantedSerial;
            wanted.reset();
            lock.unlock();
            const std::optional<Milliseconds> length = Start(sound);
            lock.lock();
            answeredSerial = serial;
            answerLength = length;
            answered.notify_all();
        } else if (device) {
            const auto restEnds = restFrom + rest;
            if (std::chrono::steady_clock::now() < restEnds) {
                wake.wait_until(lock, restEnds);
            } else if (lib.GetQueuedAudioSize(device) > 0) {
                restFrom = std::chrono::steady_clock::now();
            } else {
                lock.unlock();
                CloseDevice();
                lock.lock();
            }
        } else {
            wake.wait(lock);
        }
    }
    ended = true;
    answered.notify_all();
}

const Clip* Sound::Impl::ClipOf(SoundId sound)
{
    // Loaded once and kept; a missing file is looked for again next time.
    std::optional<Clip>& clip = clips[static_cast<std::size_t>(sound)];
    if (!clip)
        clip = LoadClip(lib, SoundFileName(sound));
    return clip ? &*clip : nullptr;
}

std::optional<Milliseconds> Sound::Impl::Start(SoundId sound)
{
    const Clip* clip = ClipOf(sound);
    if (!clip)
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (device && lib.GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) {
        // The sound server went away under the open device: find it again.
        CloseDevice();
        nextOpen = now;
    }
    if (!device && !silentDriver && now >= nextOpen)
        OpenDevice();
    // Without a device the sound is silent but takes its time all the same.
    restFrom = now + clip->length;
    if (device) {
        // Whatever still plays is cut: one sound at a time.
        lib.ClearQueuedAudio(device);
        if (lib.QueueAudio(device, clip->samples.data(), static_cast<Uint32>(clip->samples.size())) == 0)
            lib.PauseAudioDevice(device, 0);
    }
    return clip->length;
}

void Sound::Impl::OpenDevice()
{
    if (lib.InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Fail(lib.GetError());
    const char* driver = lib.GetCurrentAudioDriver();
    if (driver && std::string_view(driver) == "dummy") {
        // Its thread would wake every few milliseconds to play for nobody.
        lib.QuitSubSystem(SDL_INIT_AUDIO);
        silentDriver = true;
        return;
    }
    SDL_AudioSpec want {};
    want.freq = kRate;
    want.format = kFormat;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    SDL_AudioSpec have {};
    const SDL_AudioDeviceID opened = lib.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!opened) {
        Fail(lib.GetError());
        lib.QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    std::lock_guard lock(mutex);
    device = opened;
}

void Sound::Impl::CloseDevice()
{
    SDL_AudioDeviceID closing = 0;
    {
        std::lock_guard lock(mutex);
        std::swap(closing, device);
    }
    if (!closing)
        return;
    lib.CloseAudioDevice(closing);
    // Also lets go of the sound server, so that a restarted one is found.
    lib.QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::Impl::Fail(const char* reason)
{
    if (!failureShown)
        std::fprintf(stderr, "stukotei: no sound: %s\n", reason && *reason ? reason : "no audio device");
    failureShown = true;
    nextOpen = std::chrono::steady_clock::now() + Sound::kRetryAfter;
}

Uint32 Sound::Impl::Queued()
{
    std::lock_guard lock(mutex);
    return device ? lib.GetQueuedAudioSize(device) : 0;
}

SoundClock& SoundClock::System()
{
    static SystemClock clock;
    return clock;
}

Sound& Sound::Instance()
{
    static Sound sound(SoundClock::System());
    return sound;
}

Sound::Sound(SoundClock& clock, const char* library, std::chrono::milliseconds rest) : impl(new Impl(clock, rest))
{
    AudioLibrary& lib = impl->lib;
    if (!LoadAudioLibrary(library, lib))
        return;
    SilenceAlsa();
    // SDL would otherwise turn Ctrl+C and SIGTERM into events nobody reads,
    // and the trainer could no longer be stopped from outside.
    lib.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A sound server first, else the card itself; SDL_AUDIODRIVER overrides.
    lib.SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa");
    lib.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Стукотей");
    impl->loaded = true;
    impl->thread = std::thread([this] { impl->Run(); });
}

Sound::~Sound()
{
    if (!impl->loaded) {
        delete impl;
        return;
    }
    std::unique_lock lock(impl->mutex);
    impl->quit = true;
    impl->wake.notify_one();
    // A sound server that does not answer may hold the sound thread; the
    // program still ends, and leaves the thread its state.
    if (!impl->answered.wait_for(lock, 1s, [this] { return impl->ended; })) {
        impl->thread.detach();
        return;
    }
    lock.unlock();
    impl->thread.join();
    impl->CloseDevice();
    // What SDL keeps for the whole process: hints, logs.
    impl->lib.Quit();
    delete impl;
}

void Sound::Play(SoundId sound)
{
    if (!impl->loaded)
        return;
    std::lock_guard lock(impl->mutex);
    impl->wanted = sound;
    ++impl->wantedSerial;
    impl->wake.notify_one();
}

void Sound::PlayToEnd(SoundId sound)
{
    if (!impl->loaded)
        return;
    SoundClock& clock = impl->clock;
    const auto start = clock.Now();
    std::optional<Milliseconds> length;
    {
        std::unique_lock lock(impl->mutex);
        impl->wanted = sound;
        const unsigned long long serial = ++impl->wantedSerial;
        impl->wake.notify_one();
        // Opening a device may take a moment; one that hangs is given up on.
        if (!impl->answered.wait_for(lock, 2s, [&] { return impl->answeredSerial >= serial || impl->ended; }))
            return;
        length = impl->answerLength;
    }
    if (!length)
        return;
    // The GUI thread waits here on purpose: nothing may happen before the
    // end sound has finished. The device takes the last samples a little
    // before they are heard, so wait for the sound's full length too; a
    // stuck device cannot hold us much longer.
    const auto heard = start + *length;
    clock.SleepUntil(heard);
    const auto giveUp = heard + 1s;
    while (impl->Queued() > 0 && clock.Now() < giveUp)
        clock.SleepUntil(clock.Now() + 5ms);
}
