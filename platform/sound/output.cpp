/*
 * Puts two ways of playing a Clip behind one interface: a stream on the sound server, and an SDL
 * device fed through its queue. Each output owns what it plays on and releases it when destroyed.
 * The caller polls for the end of a clip and for a lost output.
 */
#include "platform/sound/output.h"

#include "platform/sound/pulse_stream.h"

namespace {

class ServerOutput final : public Output {
public:
    // The base is built before the member, so the rate and channels are read before `stream` is
    // moved from.
    explicit ServerOutput(std::unique_ptr<PulseStream> stream)
        : Output(static_cast<int>(stream->Rate()), stream->Channels()), stream(std::move(stream))
    {
    }
    bool Play(const Clip& clip, bool tellEnd) override
    {
        return stream->Play(clip.samples.data(), clip.samples.size(), tellEnd);
    }
    // False as well while a clip started without `tellEnd` plays.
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
    // Counts bytes still queued, so it can turn false shortly before the last of the sound is
    // heard.
    bool Playing() override { return lib.GetQueuedAudioSize(device) > 0; }
    bool Gone() override { return lib.GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }

private:
    // Held by reference: the table must outlive the output.
    const AudioLibrary& lib;
    SDL_AudioDeviceID device;
};

}  // namespace

std::unique_ptr<Output> OpenServerOutput(const Clip& clip, std::chrono::milliseconds timeout)
{
    auto stream = PulseStream::Open("Стукотей", static_cast<std::uint32_t>(clip.rate),
        static_cast<std::uint8_t>(clip.channels), timeout);
    if (!stream)
        return nullptr;
    return std::make_unique<ServerOutput>(std::move(stream));
}

std::unique_ptr<Output> LibraryOutputOn(const AudioLibrary& lib, SDL_AudioDeviceID device, const Clip& clip)
{
    return std::make_unique<LibraryOutput>(lib, device, clip.rate, clip.channels);
}
