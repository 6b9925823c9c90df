#include "ui/shell/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <chrono>
#include <thread>

struct Sound::Impl {
    bool open = false;
    int bytesPerSecond = 0;  // of the opened device, to know how long a chunk lasts
    std::array<Mix_Chunk*, 5> chunks{};
};

namespace {

bool OpenMixer()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

Sound& Sound::Instance()
{
    static Sound sound;
    return sound;
}

Sound::Sound() : impl(new Impl)
{
    // SDL would otherwise turn Ctrl+C and SIGTERM into events nobody reads,
    // and the trainer could no longer be stopped from outside.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // ALSA loads without a card and fails only on opening; then, as without
    // any server, SDL's silent driver takes over. It keeps real time, so the
    // end sound still takes as long as with a device.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa,dummy");
    if (!OpenMixer()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (!OpenMixer())
            return;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    impl->bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    // One channel: a new sound always cuts the previous one.
    Mix_AllocateChannels(1);
    impl->open = true;
}

Sound::~Sound()
{
    if (impl->open) {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : impl->chunks)
            if (chunk)
                Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    delete impl;
}

Mix_Chunk* Sound::Start(SoundId sound)
{
    if (!impl->open)
        return nullptr;
    // Loaded on first use from the working directory and kept. A missing
    // file is silence, and is looked for again next time (a failed open
    // costs microseconds).
    Mix_Chunk*& chunk = impl->chunks[static_cast<std::size_t>(sound)];
    if (!chunk)
        chunk = Mix_LoadWAV(SoundFileName(sound));
    if (!chunk || Mix_PlayChannel(0, chunk, 0) != 0) {
        Mix_HaltChannel(0);
        return nullptr;
    }
    return chunk;
}

void Sound::Play(SoundId sound)
{
    Start(sound);
}

void Sound::PlayToEnd(SoundId sound)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const Mix_Chunk* chunk = Start(sound);
    if (!chunk)
        return;
    // The GUI thread waits here on purpose: nothing may happen before the
    // end sound has finished. The mixer lets go of a chunk as soon as it has
    // handed it to the device, a few buffers before it is heard, so wait for
    // its full length too; a stuck device cannot hold us much longer.
    const auto length = std::chrono::milliseconds(
        impl->bytesPerSecond > 0 ? 1000LL * chunk->alen / impl->bytesPerSecond : 0);
    const auto heard = start + length;
    const auto giveUp = heard + std::chrono::seconds(1);
    for (auto now = start; (Mix_Playing(0) || now < heard) && now < giveUp; now = Clock::now())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
