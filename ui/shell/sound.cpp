#include "ui/shell/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <chrono>
#include <thread>

struct Sound::Impl {
    bool open = false;
    std::array<Mix_Chunk*, 5> chunks{};
    std::array<bool, 5> tried{};
};

Sound& Sound::Instance()
{
    static Sound sound;
    return sound;
}

Sound::Sound() : impl(new Impl)
{
    // Without a sound server or card SDL falls back to its silent driver,
    // which keeps real time, so playing to the end still works.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa,dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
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

bool Sound::Start(SoundId sound)
{
    if (!impl->open)
        return false;
    const auto index = static_cast<std::size_t>(sound);
    // Loaded on first use from the working directory; a missing file is silence.
    if (!impl->tried[index]) {
        impl->tried[index] = true;
        impl->chunks[index] = Mix_LoadWAV(SoundFileName(sound));
    }
    Mix_Chunk* chunk = impl->chunks[index];
    if (!chunk)
        return false;
    return Mix_PlayChannel(0, chunk, 0) == 0;
}

void Sound::Play(SoundId sound)
{
    if (!Start(sound) && impl->open)
        Mix_HaltChannel(0);
}

void Sound::PlayToEnd(SoundId sound)
{
    if (!Start(sound)) {
        if (impl->open)
            Mix_HaltChannel(0);
        return;
    }
    // The GUI thread waits here on purpose: nothing may happen before the
    // end sound has finished. A guard keeps a stuck device from hanging us.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Mix_Playing(0) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
