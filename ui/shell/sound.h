// The five sounds, played by name from the working directory on one mixer
// channel, so that starting a sound cuts the one still playing. Without an
// audio device they play silently and take their time as with one; a missing
// file, or no audio library on the system, is silence at once.
#pragma once

#include "core/training/trainer.h"

#include <chrono>
#include <optional>

class Sound {
public:
    static Sound& Instance();
    // The audio library to load instead of the system's; only before the
    // first Instance(). For tests.
    static void UseLibrary(const char* fileName);

    void Play(SoundId sound);         // in the background
    void PlayToEnd(SoundId sound);    // returns when it has finished

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

private:
    Sound();
    ~Sound();
    // How long the sound now playing lasts, or nothing if none plays.
    std::optional<std::chrono::milliseconds> Start(SoundId sound);

    struct Impl;
    Impl* impl;
};
