/*
 * Turns a sound file into a Clip through one of two libraries, libsndfile or SDL, chosen by which
 * function table the caller passes. Both readers turn away anything but a regular file before
 * opening it, gather 16-bit samples in the machine's byte order, and end in the same step that
 * works out the playing time.
 */
#include "platform/sound/clip.h"

#include "platform/sound/audio_library.h"
#include "platform/sound/dynamic_library.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <cstring>

struct SoundFileLibrary {
    decltype(&sf_open) Open = nullptr;
    decltype(&sf_readf_short) ReadShort = nullptr;
    decltype(&sf_close) Close = nullptr;
};

namespace {

bool IsPlainFile(const char* file)
{
    struct stat status {};
    return stat(file, &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<Clip> Finished(Clip clip)
{
    // Two bytes a sample: 44100 Hz stereo is 176400 bytes a second, so 88200 bytes last 500 ms. A
    // rate or channel count of zero gives no clip instead of a division by zero.
    const long long bytesPerSecond = 2LL * clip.rate * clip.channels;
    if (bytesPerSecond <= 0)
        return std::nullopt;
    clip.samples.shrink_to_fit();
    clip.length = std::chrono::milliseconds(1000LL * static_cast<long long>(clip.samples.size()) / bytesPerSecond);
    return clip;
}

}  // namespace

const SoundFileLibrary* LoadSoundFileLibrary()
{
    static SoundFileLibrary lib;
    // Tried once per process: a failure is remembered too, and later calls return null without
    // looking again.
    static const bool complete = DynamicLibrary("libsndfile.so.1")
                                     .Resolve(lib.Open, "sf_open")
                                     .Resolve(lib.ReadShort, "sf_readf_short")
                                     .Resolve(lib.Close, "sf_close")
                                     .Load();
    return complete ? &lib : nullptr;
}

std::optional<Clip> LoadClip(const SoundFileLibrary& lib, const char* file)
{
    if (!IsPlainFile(file))
        return std::nullopt;
    SF_INFO info {};
    SNDFILE* sound = lib.Open(file, SFM_READ, &info);
    if (!sound)
        return std::nullopt;
    Clip clip;
    clip.rate = info.samplerate;
    clip.channels = info.channels;
    // At most 8 channels, which bounds `piece` at 32768 samples.
    bool read = info.channels > 0 && info.channels <= 8 && info.frames >= 0;
    if (read) {
        // In pieces: the frame count of a damaged file may be anything.
        std::vector<short> piece(4096 * static_cast<std::size_t>(info.channels));
        sf_count_t got;
        while ((got = lib.ReadShort(sound, piece.data(), 4096)) > 0) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
            // A frame is one sample for each channel: 4096 stereo frames add 16384 bytes.
            clip.samples.insert(clip.samples.end(), bytes, bytes + got * info.channels * 2);
        }
    }
    lib.Close(sound);
    return read ? Finished(std::move(clip)) : std::nullopt;
}

std::optional<Clip> LoadClip(const AudioLibrary& lib, const char* file)
{
    if (!IsPlainFile(file))
        return std::nullopt;
    SDL_AudioSpec fileFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!lib.LoadWAV_RW(lib.RWFromFile(file, "rb"), 1, &fileFormat, &data, &bytes))
        return std::nullopt;
    Clip clip;
    clip.rate = fileFormat.freq;
    clip.channels = fileFormat.channels;
    SDL_AudioCVT cvt;
    // Rate and channels are the same on both sides, so only the sample format can change.
    int conversion = lib.BuildAudioCVT(&cvt, fileFormat.format, fileFormat.channels, fileFormat.freq, PlayFormat,
        fileFormat.channels, fileFormat.freq);
    if (conversion == 0) {
        clip.samples.assign(data, data + bytes);
    } else if (conversion > 0) {
        // SDL converts in place, so the buffer must hold the largest intermediate size: 1000 bytes
        // of 8-bit samples need 2000.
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
