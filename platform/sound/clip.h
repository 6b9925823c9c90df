// A sound read whole into memory as 16-bit samples at its file's own rate
// and channels: a file in another sample format is converted once, as it is
// read, and the sound server or the device converts to what the output needs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

struct AudioLibrary;
struct SoundFileLibrary;

struct Clip {
    std::vector<std::uint8_t> samples;  // 16-bit, interleaved
    int rate = 0;
    int channels = 0;
    std::chrono::milliseconds length{};
};

// libsndfile reads the sounds where libpulse plays them (libpulse loads it
// anyway); null when it is not there.
const SoundFileLibrary* LoadSoundFileLibrary();

// The sound in `file`, or nothing when it is missing, no plain file (a FIFO
// would block the open for ever, a folder is no sound) or unreadable.
std::optional<Clip> LoadClip(const SoundFileLibrary& lib, const char* file);
// The same read by SDL, where SDL plays.
std::optional<Clip> LoadClip(const AudioLibrary& lib, const char* file);
