#include "ui/shell/sound.h"

#include "ui/shell/pulse_stream.h"

#include <SDL.h>
#include <sndfile.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

// The sounds are played as 16-bit samples at their files' own rates and
// channels: a file in another sample format is converted once, when it is
// loaded, and the sound server or the device converts to what the output
// needs. An output is opened for one rate and channels; a sound of others
// opens it anew (the shipped sounds share theirs).
constexpr SDL_AudioFormat kFormat = AUDIO_S16SYS;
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
    std::vector<Uint8> samples;  // 16-bit, interleaved
    int rate = 0;
    int channels = 0;
    Milliseconds length{};
};

// A FIFO would block the open for ever, a folder is no sound.
bool IsPlainFile(const char* file)
{
    struct stat status {};
    return stat(file, &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<Clip> Finished(Clip clip)
{
    const long long bytesPerSecond = 2LL * clip.rate * clip.channels;
    if (bytesPerSecond <= 0)
        return std::nullopt;
    clip.samples.shrink_to_fit();
    clip.length = Milliseconds(1000LL * static_cast<long long>(clip.samples.size()) / bytesPerSecond);
    return clip;
}

// libsndfile reads the sounds where libpulse plays them: libpulse loads it
// anyway.
struct SoundFileLibrary {
    decltype(&sf_open) Open = nullptr;
    decltype(&sf_readf_short) ReadShort = nullptr;
    decltype(&sf_close) Close = nullptr;
};

const SoundFileLibrary* LoadSoundFileLibrary()
{
    static SoundFileLibrary lib;
    static const bool complete = [] {
        void* handle = dlopen("libsndfile.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            return false;
        lib.Open = reinterpret_cast<decltype(&sf_open)>(dlsym(handle, "sf_open"));
        lib.ReadShort = reinterpret_cast<decltype(&sf_readf_short)>(dlsym(handle, "sf_readf_short"));
        lib.Close = reinterpret_cast<decltype(&sf_close)>(dlsym(handle, "sf_close"));
        return lib.Open && lib.ReadShort && lib.Close;
    }();
    return complete ? &lib : nullptr;
}

std::optional<Clip> LoadClipWithSoundFiles(const SoundFileLibrary& lib, const char* file)
{
    SF_INFO info {};
    SNDFILE* sound = lib.Open(file, SFM_READ, &info);
    if (!sound)
        return std::nullopt;
    Clip clip;
    clip.rate = info.samplerate;
    clip.channels = info.channels;
    bool read = info.channels > 0 && info.channels <= 8 && info.frames >= 0;
    if (read) {
        // In pieces: the frame count of a damaged file may be anything.
        std::vector<short> piece(4096 * static_cast<std::size_t>(info.channels));
        sf_count_t got;
        while ((got = lib.ReadShort(sound, piece.data(), 4096)) > 0) {
            const auto* bytes = reinterpret_cast<const Uint8*>(piece.data());
            clip.samples.insert(clip.samples.end(), bytes, bytes + got * info.channels * 2);
        }
    }
    lib.Close(sound);
    return read ? Finished(std::move(clip)) : std::nullopt;
}

// Where SDL plays, it reads the files too, into 16-bit samples.
std::optional<Clip> LoadClipWithLibrary(const AudioLibrary& lib, const char* file)
{
    SDL_AudioSpec fileFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!lib.LoadWAV_RW(lib.RWFromFile(file, "rb"), 1, &fileFormat, &data, &bytes))
        return std::nullopt;
    Clip clip;
    clip.rate = fileFormat.freq;
    clip.channels = fileFormat.channels;
    SDL_AudioCVT cvt;
    int conversion = lib.BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, kFormat,
        fileFormat.channels, fileFormat.freq);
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
    return conversion < 0 ? std::nullopt : Finished(std::move(clip));
}

// Where the sound goes: the sound server through libpulse, or a device of
// SDL.
class Output {
public:
    Output(int rate, int channels) : rate(rate), channels(channels) {}
    virtual ~Output() = default;
    bool Fits(const Clip& clip) const { return clip.rate == rate && clip.channels == channels; }
    // Cuts what still plays; false when the output has gone meanwhile.
    virtual bool Play(const Clip& clip, bool tellEnd) = 0;
    // What was played has not all been handed to the output yet.
    virtual bool Playing() = 0;
    // The sound server went away under the open output.
    virtual bool Gone() = 0;

private:
    const int rate, channels;
};

class ServerOutput final : public Output {
public:
    explicit ServerOutput(std::unique_ptr<PulseStream> stream)
        : Output(static_cast<int>(stream->Rate()), stream->Channels()), stream(std::move(stream))
    {
    }
    bool Play(const Clip& clip, bool tellEnd) override
    {
        return stream->Play(clip.samples.data(), clip.samples.size(), tellEnd);
    }
    bool Playing() override { return stream->Draining(); }
    bool Gone() override { return stream->Gone(); }

private:
    std::unique_ptr<PulseStream> stream;
};

class LibraryOutput final : public Output {
public:
    LibraryOutput(const AudioLibrary& lib, SDL_AudioDeviceID device, int rate, int channels)
        : Output(rate, channels), lib(lib), device(device)
    {
    }
    ~LibraryOutput() override
    {
        lib.CloseAudioDevice(device);
        // Also lets go of the sound server, so that a restarted one is found.
        lib.QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool Play(const Clip& clip, bool) override
    {
        lib.ClearQueuedAudio(device);
        if (lib.QueueAudio(device, clip.samples.data(), static_cast<Uint32>(clip.samples.size())) == 0)
            lib.PauseAudioDevice(device, 0);
        return true;
    }
    bool Playing() override { return lib.GetQueuedAudioSize(device) > 0; }
    bool Gone() override { return lib.GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }

private:
    const AudioLibrary& lib;
    SDL_AudioDeviceID device;
};

class SystemClock final : public SoundClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint when) override { std::this_thread::sleep_until(when); }
};

}  // namespace

// The window thread only hands requests to the sound thread and waits for
// its answers: opening an output takes milliseconds, and seconds where a
// sound server does not answer, which no key may wait for. The sound thread
// opens the output when a sound is wanted and closes it once nothing has
// sounded for a rest, so an idle trainer wakes nobody; its own timing is the
// system clock's, since it waits on a condition.
//
// The sound server is played to through libpulse, and the files read with
// libsndfile, which it loads anyway; SDL is loaded only where no server
// answers (ALSA alone, or no sound at all), or at once when SDL_AUDIODRIVER
// asks for one of its drivers.
struct Sound::Impl {
    Impl(SoundClock& clock, const char* library, Milliseconds rest)
        : clock(clock), library(library), rest(rest), libraryOnly(std::getenv("SDL_AUDIODRIVER") != nullptr)
    {
    }

    SoundClock& clock;
    const char* const library;
    const Milliseconds rest;
    const bool libraryOnly;
    AudioLibrary lib;
    enum class Library { NotTried, Loaded, Missing } libraryState = Library::NotTried;
    bool running = false;  // the sound thread runs
    bool serverLibrary = false;  // libpulse is there
    const SoundFileLibrary* soundFiles = nullptr;

    std::mutex mutex;
    std::condition_variable wake;      // a request, or the end
    std::condition_variable answered;  // a request was carried out; the thread ended
    // Guarded by mutex.
    std::optional<SoundId> wanted;
    bool wantedToEnd = false;
    unsigned long long wantedSerial = 0, answeredSerial = 0;
    std::optional<Milliseconds> answerLength;  // of the sound started for answeredSerial
    bool quit = false, ended = false;
    std::unique_ptr<Output> output;

    // The sound thread's own.
    std::thread thread;
    bool silentDriver = false;  // SDL's silent driver asked for: keep the time only
    bool failureShown = false;
    std::chrono::steady_clock::time_point nextOpen{}, restFrom{};
    std::array<std::optional<Clip>, 5> clips;

    bool LoadLibrary();
    void Run();
    std::optional<Milliseconds> Start(SoundId sound, bool toEnd);
    const Clip* ClipOf(SoundId sound);
    std::optional<Clip> LoadClip(const char* file);
    void Open(const Clip& clip);
    void Close();
    void Fail(const char* reason);
    bool Playing();
};

bool Sound::Impl::LoadLibrary()
{
    if (libraryState == Library::NotTried) {
        if (!LoadAudioLibrary(library, lib)) {
            failureShown = true;  // LoadAudioLibrary said why
            libraryState = Library::Missing;
            return false;
        }
        SilenceAlsa();
        // SDL would otherwise turn Ctrl+C and SIGTERM into events nobody reads,
        // and the trainer could no longer be stopped from outside.
        lib.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A sound server first, else the card itself; SDL_AUDIODRIVER overrides.
        lib.SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa");
        lib.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Стукотей");
        libraryState = Library::Loaded;
    }
    return libraryState == Library::Loaded;
}

void Sound::Impl::Run()
{
    if (!libraryOnly && PulseStream::LoadLibrary()) {
        serverLibrary = true;
        soundFiles = LoadSoundFileLibrary();
    }
    // The files are read while the trainer waits for its user, not at the first key.
    for (SoundId sound : {SoundId::MsgType, SoundId::MsgBack, SoundId::MsgBell, SoundId::Message, SoundId::Auth})
        ClipOf(sound);
    std::unique_lock lock(mutex);
    while (!quit) {
        if (wanted) {
            const SoundId sound = *wanted;
            const bool toEnd = wantedToEnd;
            const unsigned long long serial = wantedSerial;
            wanted.reset();
            lock.unlock();
            const std::optional<Milliseconds> length = Start(sound, toEnd);
            lock.lock();
            answeredSerial = serial;
            answerLength = length;
            answered.notify_all();
        } else if (output) {
            const auto restEnds = restFrom + rest;
            if (std::chrono::steady_clock::now() < restEnds) {
                wake.wait_until(lock, restEnds);
            } else if (output->Playing()) {
                restFrom = std::chrono::steady_clock::now();
            } else {
                lock.unlock();
                Close();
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
        clip = LoadClip(SoundFileName(sound));
    return clip ? &*clip : nullptr;
}

std::optional<Clip> Sound::Impl::LoadClip(const char* file)
{
    if (!IsPlainFile(file))
        return std::nullopt;
    if (soundFiles)
        return LoadClipWithSoundFiles(*soundFiles, file);
    return LoadLibrary() ? LoadClipWithLibrary(lib, file) : std::nullopt;
}

std::optional<Milliseconds> Sound::Impl::Start(SoundId sound, bool toEnd)
{
    const Clip* clip = ClipOf(sound);
    if (!clip)
        return std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    if (output && output->Gone()) {
        // The sound server went away under the open output: find it again.
        Close();
        nextOpen = now;
    }
    if (output && !output->Fits(*clip))
        Close();
    if (!output && !silentDriver && now >= nextOpen)
        Open(*clip);
    // No sound server and no audio library: silence at once.
    if (!output && !silentDriver && libraryState == Library::Missing)
        return std::nullopt;
    // Without an output the sound is silent but takes its time all the same.
    restFrom = now + clip->length;
    if (output && !output->Play(*clip, toEnd)) {
        // Gone between the look and the sound: once more on a new one.
        Close();
        Open(*clip);
        if (output)
            output->Play(*clip, toEnd);
    }
    return clip->length;
}

void Sound::Impl::Open(const Clip& clip)
{
    if (serverLibrary) {
        if (auto server = PulseStream::Open("Стукотей", static_cast<std::uint32_t>(clip.rate),
                static_cast<std::uint8_t>(clip.channels), 1000ms)) {
            std::lock_guard lock(mutex);
            output = std::make_unique<ServerOutput>(std::move(server));
            return;
        }
    }
    if (!LoadLibrary()) {
        nextOpen = std::chrono::steady_clock::now() + Sound::kRetryAfter;
        return;
    }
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
    want.freq = clip.rate;
    want.format = kFormat;
    want.channels = static_cast<Uint8>(clip.channels);
    want.samples = kBufferFrames;
    SDL_AudioSpec have {};
    const SDL_AudioDeviceID opened = lib.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!opened) {
        Fail(lib.GetError());
        lib.QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    std::lock_guard lock(mutex);
    output = std::make_unique<LibraryOutput>(lib, opened, clip.rate, clip.channels);
}

void Sound::Impl::Close()
{
    std::unique_ptr<Output> closing;
    {
        std::lock_guard lock(mutex);
        std::swap(closing, output);
    }
}

void Sound::Impl::Fail(const char* reason)
{
    if (!failureShown)
        std::fprintf(stderr, "stukotei: no sound: %s\n", reason && *reason ? reason : "no audio device");
    failureShown = true;
    nextOpen = std::chrono::steady_clock::now() + Sound::kRetryAfter;
}

bool Sound::Impl::Playing()
{
    std::lock_guard lock(mutex);
    return output && output->Playing();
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

Sound::Sound(SoundClock& clock, const char* library, std::chrono::milliseconds rest)
    : impl(new Impl(clock, library, rest))
{
    // Asked for the audio library's drivers and it is not there: nothing
    // will ever sound, and nothing waits.
    if (impl->libraryOnly && !impl->LoadLibrary())
        return;
    impl->running = true;
    impl->thread = std::thread([this] { impl->Run(); });
}

Sound::~Sound()
{
    if (!impl->running) {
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
    impl->Close();
    // What SDL keeps for the whole process: hints, logs.
    if (impl->libraryState == Impl::Library::Loaded)
        impl->lib.Quit();
    delete impl;
}

void Sound::Play(SoundId sound)
{
    if (!impl->running)
        return;
    std::lock_guard lock(impl->mutex);
    impl->wanted = sound;
    impl->wantedToEnd = false;
    ++impl->wantedSerial;
    impl->wake.notify_one();
}

void Sound::PlayToEnd(SoundId sound)
{
    if (!impl->running)
        return;
    SoundClock& clock = impl->clock;
    const auto start = clock.Now();
    std::optional<Milliseconds> length;
    {
        std::unique_lock lock(impl->mutex);
        impl->wanted = sound;
        impl->wantedToEnd = true;
        const unsigned long long serial = ++impl->wantedSerial;
        impl->wake.notify_one();
        // Opening an output may take a moment; one that hangs is given up on.
        if (!impl->answered.wait_for(lock, 2s, [&] { return impl->answeredSerial >= serial || impl->ended; }))
            return;
        length = impl->answerLength;
    }
    if (!length)
        return;
    // The GUI thread waits here on purpose: nothing may happen before the
    // end sound has finished. The output takes the last samples a little
    // before they are heard, so wait for the sound's full length too; a
    // stuck output cannot hold us much longer.
    const auto heard = start + *length;
    clock.SleepUntil(heard);
    const auto giveUp = heard + 1s;
    while (impl->Playing() && clock.Now() < giveUp)
        clock.SleepUntil(clock.Now() + 5ms);
}
