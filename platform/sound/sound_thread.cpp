#include "platform/sound/sound_thread.h"

#include "platform/sound/pulse_stream.h"
#include "platform/sound/sound.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace std::chrono_literals;

namespace {

// 256 frames: about 12 ms a buffer, little enough that a key is heard at once.
constexpr Uint16 BufferFrames = 256;

}  // namespace

SoundThread::SoundThread(const char* library, Milliseconds rest)
    : library(library), rest(rest), libraryOnly(std::getenv("SDL_AUDIODRIVER") != nullptr)
{
}

void SoundThread::Start()
{
    // The libraries are loaded on the sound thread, as are the files: an
    // audio library asked for and not there makes every sound silence at
    // once, answered from there, and nothing waits.
    running = true;
    thread = std::thread([this] { Run(); });
}

bool SoundThread::Stop()
{
    if (!running)
        return true;
    std::unique_lock lock(mutex);
    quit = true;
    wake.notify_one();
    // A sound server that does not answer may hold the sound thread; the
    // program still ends, and leaves the thread its state.
    if (!answered.wait_for(lock, 1s, [this] { return ended; })) {
        thread.detach();
        return false;
    }
    lock.unlock();
    thread.join();
    running = false;
    Close();
    // What SDL keeps for the whole process: hints, logs.
    if (libraryState == Library::Loaded)
        lib.Quit();
    return true;
}

SoundThread::~SoundThread() { Stop(); }

void SoundThread::Want(SoundId sound)
{
    if (!running)
        return;
    std::lock_guard lock(mutex);
    wanted = sound;
    wantedToEnd = false;
    ++wantedSerial;
    wake.notify_one();
}

std::optional<SoundThread::Milliseconds> SoundThread::WantToEnd(SoundId sound)
{
    if (!running)
        return std::nullopt;
    std::unique_lock lock(mutex);
    wanted = sound;
    wantedToEnd = true;
    const unsigned long long serial = ++wantedSerial;
    wake.notify_one();
    // Opening an output may take a moment; one that hangs is given up on.
    if (!answered.wait_for(lock, 2s, [&] { return answeredSerial >= serial || ended; }))
        return std::nullopt;
    return answerLength;
}

bool SoundThread::LoadLibrary()
{
    if (libraryState == Library::NotTried) {
        if (!LoadAudioLibrary(library, lib)) {
            failureShown = true;  // LoadAudioLibrary said why
            libraryState = Library::Missing;
            return false;
        }
        libraryState = Library::Loaded;
    }
    return libraryState == Library::Loaded;
}

void SoundThread::Run()
{
    if (!libraryOnly && PulseStream::LoadLibrary()) {
        serverLibrary = true;
        soundFiles = LoadSoundFileLibrary();
    }
    // The files are read while the trainer waits for its user, not at the first key.
    for (std::size_t sound = 0; sound < SoundCount; ++sound)
        ClipOf(static_cast<SoundId>(sound));
    std::unique_lock lock(mutex);
    while (!quit) {
        if (wanted) {
            const SoundId sound = *wanted;
            const bool toEnd = wantedToEnd;
            const unsigned long long serial = wantedSerial;
            wanted.reset();
            lock.unlock();
            const std::optional<Milliseconds> length = Begin(sound, toEnd);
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

const Clip* SoundThread::ClipOf(SoundId sound)
{
    // Loaded once and kept; a missing file is looked for again next time.
    std::optional<Clip>& clip = clips[static_cast<std::size_t>(sound)];
    if (!clip)
        clip = ReadClip(SoundFileName(sound));
    return clip ? &*clip : nullptr;
}

std::optional<Clip> SoundThread::ReadClip(const char* file)
{
    if (soundFiles)
        return LoadClip(*soundFiles, file);
    return LoadLibrary() ? LoadClip(lib, file) : std::nullopt;
}

std::optional<SoundThread::Milliseconds> SoundThread::Begin(SoundId sound, bool toEnd)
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

void SoundThread::Open(const Clip& clip)
{
    if (serverLibrary) {
        if (auto server = OpenServerOutput(clip, 1000ms)) {
            std::lock_guard lock(mutex);
            output = std::move(server);
            return;
        }
    }
    if (!LoadLibrary()) {
        nextOpen = std::chrono::steady_clock::now() + Sound::RetryAfter;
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
    want.format = PlayFormat;
    want.channels = static_cast<Uint8>(clip.channels);
    want.samples = BufferFrames;
    SDL_AudioSpec have {};
    const SDL_AudioDeviceID opened = lib.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!opened) {
        Fail(lib.GetError());
        lib.QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    std::lock_guard lock(mutex);
    output = LibraryOutputOn(lib, opened, clip);
}

void SoundThread::Close()
{
    std::unique_ptr<Output> closing;
    {
        std::lock_guard lock(mutex);
        std::swap(closing, output);
    }
}

void SoundThread::Fail(const char* reason)
{
    if (!failureShown)
        std::fprintf(stderr, "stukotei: no sound: %s\n", reason && *reason ? reason : "no audio device");
    failureShown = true;
    nextOpen = std::chrono::steady_clock::now() + Sound::RetryAfter;
}

bool SoundThread::Playing()
{
    std::lock_guard lock(mutex);
    return output && output->Playing();
}

