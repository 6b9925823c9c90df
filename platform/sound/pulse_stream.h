// One playback stream on the desktop's sound server (PulseAudio, or
// PipeWire's PulseAudio service) through libpulse, loaded at run time. A
// sound is written whole, so a new one cuts it by a flush and nothing has to
// feed the stream while it plays; libpulse's own thread runs only while the
// stream is open.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

struct PulseLibrary;
struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_operation;

class PulseStream {
public:
    static constexpr const char* LibraryFile = "libpulse.so.0";

    // Loads libpulse once for the life of the process; false when it is not there.
    static bool LoadLibrary();
    // A stream of 16-bit samples in the machine's byte order, or null when
    // the library is missing or no server answered before `timeout`.
    static std::unique_ptr<PulseStream> Open(const char* appName, std::uint32_t rate, std::uint8_t channels,
        std::chrono::milliseconds timeout);
    ~PulseStream();

    std::uint32_t Rate() const { return rate; }
    std::uint8_t Channels() const { return channels; }

    // Cuts what still plays and plays these samples; with `tellEnd`,
    // `Draining` says until they have been played. False when the server
    // has gone.
    bool Play(const void* samples, std::size_t bytes, bool tellEnd);
    bool Draining();
    // The server went away, or dropped the stream.
    bool Gone();

    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

private:
    PulseStream(const PulseLibrary& lib, std::uint32_t rate, std::uint8_t channels)
        : lib(lib), rate(rate), channels(channels)
    {
    }
    // With the loop locked: waits until `ready` or a failure, at most until `timeout` ends.
    bool WaitFor(bool (*ready)(const PulseStream&), bool (*failed)(const PulseStream&), std::chrono::milliseconds timeout);

    const PulseLibrary& lib;
    const std::uint32_t rate;
    const std::uint8_t channels;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    pa_operation* drain = nullptr;
    bool timedOut = false;
};
