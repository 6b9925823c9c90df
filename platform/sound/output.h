// Where the sound goes: the sound server through libpulse, or a device of
// SDL. An output is opened for one rate and channels; a clip of others
// needs another (the shipped sounds share theirs).
#pragma once

#include "platform/sound/audio_library.h"
#include "platform/sound/clip.h"

#include <chrono>
#include <memory>

class PulseStream;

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

// A stream on the sound server for the clip's rate and channels, or null
// when no server answered before `timeout`.
std::unique_ptr<Output> OpenServerOutput(const Clip& clip, std::chrono::milliseconds timeout);

// A device of SDL, whose audio subsystem is up; the output takes it over and
// lets the subsystem go when it closes.
std::unique_ptr<Output> LibraryOutputOn(const AudioLibrary& lib, SDL_AudioDeviceID device, const Clip& clip);
