// The five sounds, played by name from the working directory on one mixer
// channel, so that starting a sound cuts the one still playing. Without an
// audio device they play silently and take their time as with one; a missing
// file is silence at once.
#pragma once

#include "core/training/trainer.h"

struct Mix_Chunk;

class Sound {
public:
    static Sound& Instance();

    void Play(SoundId sound);         // in the background
    void PlayToEnd(SoundId sound);    // returns when it has finished

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

private:
    Sound();
    ~Sound();
    Mix_Chunk* Start(SoundId sound);  // the chunk now playing, or nothing

    struct Impl;
    Impl* impl;
};
