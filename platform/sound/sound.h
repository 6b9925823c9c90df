// The five sounds, played by name from the working directory on one output,
// so that starting a sound cuts the one still playing. The sounds play on
// threads of their own, to their end even while the window thread waits.
// They go to the desktop's sound server directly, else through the audio
// library. Without an output they play silently and take their time as with
// one; a missing file, or neither a sound server nor the audio library, is
// silence at once.
#pragma once

#include "core/training/sound_id.h"

#include <chrono>

// The time the sound layer waits by; tests hand in a clock of their own.
class SoundClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~SoundClock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint when) = 0;
    static SoundClock& System();
};

class SoundThread;

class Sound {
public:
    // The audio library the trainer loads where no sound server answers, or
    // at once when SDL_AUDIODRIVER names one of its drivers.
    static constexpr const char* SystemLibrary = "libSDL2-2.0.so.0";
    // How long the output stays open after a sound has ended: one that is
    // open costs CPU all the time, even in silence, and opening it again
    // takes a few milliseconds.
    static constexpr std::chrono::milliseconds RestAfter{2000};
    // After an output failed to open, how long before a wanted sound tries
    // again: a sound server may have started meanwhile.
    static constexpr std::chrono::milliseconds RetryAfter{2000};

    // The trainer's one Sound: the system's clock and library.
    static Sound& Instance();

    explicit Sound(SoundClock& clock, const char* library = SystemLibrary, std::chrono::milliseconds rest = RestAfter);
    ~Sound();

    void Play(SoundId sound);         // in the background
    void PlayToEnd(SoundId sound);    // returns when it has finished

    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

private:
    SoundClock& clock;
    SoundThread* thread;
};
