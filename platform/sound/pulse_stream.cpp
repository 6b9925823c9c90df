/*
 * Plays samples on the sound server through libpulse, which works on a thread of its own. Opening
 * goes from library to loop to context to stream, and the connection and the stream are each
 * waited for until they are ready, fail or run out of time. Callbacks only wake the waiting
 * thread, which then reads the state itself. Once the loop runs, its lock guards the context, the
 * stream and the drain operation; the destructor stops the thread instead.
 */
#include "platform/sound/pulse_stream.h"

#include "platform/sound/dynamic_library.h"

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <bit>

// The types come from libpulse's headers, but the symbols are looked up by name in `Library`: a
// member paired with the wrong name there would still compile.
struct PulseLibrary {
    decltype(&pa_threaded_mainloop_new) MainloopNew = nullptr;
    decltype(&pa_threaded_mainloop_free) MainloopFree = nullptr;
    decltype(&pa_threaded_mainloop_start) MainloopStart = nullptr;
    decltype(&pa_threaded_mainloop_stop) MainloopStop = nullptr;
    decltype(&pa_threaded_mainloop_lock) Lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) Unlock = nullptr;
    decltype(&pa_threaded_mainloop_wait) Wait = nullptr;
    decltype(&pa_threaded_mainloop_signal) Signal = nullptr;
    decltype(&pa_threaded_mainloop_get_api) MainloopApi = nullptr;
    decltype(&pa_context_new) ContextNew = nullptr;
    decltype(&pa_context_set_state_callback) ContextSetStateCallback = nullptr;
    decltype(&pa_context_connect) ContextConnect = nullptr;
    decltype(&pa_context_get_state) ContextState = nullptr;
    decltype(&pa_context_disconnect) ContextDisconnect = nullptr;
    decltype(&pa_context_unref) ContextUnref = nullptr;
    decltype(&pa_context_rttime_new) ContextTimer = nullptr;
    decltype(&pa_rtclock_now) Now = nullptr;
    decltype(&pa_stream_new) StreamNew = nullptr;
    decltype(&pa_stream_set_state_callback) StreamSetStateCallback = nullptr;
    decltype(&pa_stream_connect_playback) StreamConnectPlayback = nullptr;
    decltype(&pa_stream_get_state) StreamState = nullptr;
    decltype(&pa_stream_write) StreamWrite = nullptr;
    decltype(&pa_stream_flush) StreamFlush = nullptr;
    decltype(&pa_stream_drain) StreamDrain = nullptr;
    decltype(&pa_stream_disconnect) StreamDisconnect = nullptr;
    decltype(&pa_stream_unref) StreamUnref = nullptr;
    decltype(&pa_operation_get_state) OperationState = nullptr;
    decltype(&pa_operation_cancel) OperationCancel = nullptr;
    decltype(&pa_operation_unref) OperationUnref = nullptr;
};

namespace {

// Every function or none; the library stays loaded for the life of the process.
const PulseLibrary* Library()
{
    static PulseLibrary lib;
    // Runs once, on the first call; a failure is remembered as well, so a library installed later
    // is not found until the process restarts.
    static const bool complete = [] {
        DynamicLibrary library(PulseStream::LibraryFile);
        library.Resolve(lib.MainloopNew, "pa_threaded_mainloop_new");
        library.Resolve(lib.MainloopFree, "pa_threaded_mainloop_free");
        library.Resolve(lib.MainloopStart, "pa_threaded_mainloop_start");
        library.Resolve(lib.MainloopStop, "pa_threaded_mainloop_stop");
        library.Resolve(lib.Lock, "pa_threaded_mainloop_lock");
        library.Resolve(lib.Unlock, "pa_threaded_mainloop_unlock");
        library.Resolve(lib.Wait, "pa_threaded_mainloop_wait");
        library.Resolve(lib.Signal, "pa_threaded_mainloop_signal");
        library.Resolve(lib.MainloopApi, "pa_threaded_mainloop_get_api");
        library.Resolve(lib.ContextNew, "pa_context_new");
        library.Resolve(lib.ContextSetStateCallback, "pa_context_set_state_callback");
        library.Resolve(lib.ContextConnect, "pa_context_connect");
        library.Resolve(lib.ContextState, "pa_context_get_state");
        library.Resolve(lib.ContextDisconnect, "pa_context_disconnect");
        library.Resolve(lib.ContextUnref, "pa_context_unref");
        library.Resolve(lib.ContextTimer, "pa_context_rttime_new");
        library.Resolve(lib.Now, "pa_rtclock_now");
        library.Resolve(lib.StreamNew, "pa_stream_new");
        library.Resolve(lib.StreamSetStateCallback, "pa_stream_set_state_callback");
        library.Resolve(lib.StreamConnectPlayback, "pa_stream_connect_playback");
        library.Resolve(lib.StreamState, "pa_stream_get_state");
        library.Resolve(lib.StreamWrite, "pa_stream_write");
        library.Resolve(lib.StreamFlush, "pa_stream_flush");
        library.Resolve(lib.StreamDrain, "pa_stream_drain");
        library.Resolve(lib.StreamDisconnect, "pa_stream_disconnect");
        library.Resolve(lib.StreamUnref, "pa_stream_unref");
        library.Resolve(lib.OperationState, "pa_operation_get_state");
        library.Resolve(lib.OperationCancel, "pa_operation_cancel");
        library.Resolve(lib.OperationUnref, "pa_operation_unref");
        return library.Load();
    }();
    return complete ? &lib : nullptr;
}

// A state change or the time running out: the waiting thread looks again.
void Wake(pa_threaded_mainloop* loop, const PulseLibrary& lib) { lib.Signal(loop, 0); }

}  // namespace

bool PulseStream::LoadLibrary() { return Library() != nullptr; }

// An early return destroys `s`, and the destructor lets go of whatever had been made by then.
// `timeout` applies to each of the two waits, so 500 ms can hold the caller for about a second.
std::unique_ptr<PulseStream> PulseStream::Open(const char* appName, std::uint32_t rate, std::uint8_t channels,
    std::chrono::milliseconds timeout)
{
    const PulseLibrary* lib = Library();
    if (!lib)
        return nullptr;
    std::unique_ptr<PulseStream> s(new PulseStream(*lib, rate, channels));
    s->loop = lib->MainloopNew();
    if (!s->loop)
        return nullptr;
    s->context = lib->ContextNew(lib->MainloopApi(s->loop), appName);
    if (!s->context)
        return nullptr;
    const auto contextChanged = [](pa_context*, void* self) {
        auto* p = static_cast<PulseStream*>(self);
        Wake(p->loop, p->lib);
    };
    const auto streamChanged = [](pa_stream*, void* self) {
        auto* p = static_cast<PulseStream*>(self);
        Wake(p->loop, p->lib);
    };
    // The raw pointer stays valid when the unique_ptr is moved to the caller, because the object
    // itself does not move.
    lib->ContextSetStateCallback(s->context, contextChanged, s.get());
    // A server that is not running is not started for us: the audio
    // library's fallback is tried instead.
    if (lib->ContextConnect(s->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return nullptr;
    // Locked before the thread starts, because from then on the context may be touched only under
    // the lock. A return after this must unlock first: the destructor waits for the loop's thread
    // to end, and a lock still held would block that thread for ever.
    lib->Lock(s->loop);
    if (lib->MainloopStart(s->loop) < 0) {
        lib->Unlock(s->loop);
        return nullptr;
    }
    const bool connected = s->WaitFor(
        [](const PulseStream& p) { return p.lib.ContextState(p.context) == PA_CONTEXT_READY; },
        [](const PulseStream& p) { return !PA_CONTEXT_IS_GOOD(p.lib.ContextState(p.context)); }, timeout);
    if (connected) {
        const pa_sample_spec samples{std::endian::native == std::endian::little ? PA_SAMPLE_S16LE : PA_SAMPLE_S16BE, rate,
            channels};
        s->stream = lib->StreamNew(s->context, appName, &samples, nullptr);
    }
    bool ready = false;
    if (s->stream) {
        lib->StreamSetStateCallback(s->stream, streamChanged, s.get());
        // A sound is written whole and a new one flushes what is left, which
        // the server takes back from its output at once: a key is heard at
        // once however far ahead the server keeps. Keeping a fifth of a
        // second ahead lets the server and libpulse's thread wake a few times
        // a sound instead of every few milliseconds (256 frames ahead cost
        // the server 3 ms of CPU a key at ten keys a second, this 0.6 ms,
        // key to sound 3 to 5 ms either way). The stream starts with the
        // first frame.
        const std::uint32_t frame = 2u * channels;
        pa_buffer_attr buffer{};
        // All ones leaves the value to the server; `fragsize` matters only for recording.
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        // In bytes: at 48000 Hz stereo a frame is 4 bytes and the target 9600 frames, or 38400
        // bytes.
        buffer.tlength = rate / 5 * frame;
        buffer.prebuf = frame;
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        ready = lib->StreamConnectPlayback(s->stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0
            && s->WaitFor([](const PulseStream& p) { return p.lib.StreamState(p.stream) == PA_STREAM_READY; },
                [](const PulseStream& p) { return !PA_STREAM_IS_GOOD(p.lib.StreamState(p.stream)); }, timeout);
    }
    lib->Unlock(s->loop);
    return ready ? std::move(s) : nullptr;
}

// Sleeps until a callback signals, then asks both predicates afresh, so a signal needs to carry no
// meaning and an unrelated one does no harm.
bool PulseStream::WaitFor(bool (*ready)(const PulseStream&), bool (*failed)(const PulseStream&),
    std::chrono::milliseconds timeout)
{
    timedOut = false;
    const auto expired = [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
        auto* stream = static_cast<PulseStream*>(self);
        stream->timedOut = true;
        Wake(stream->loop, stream->lib);
    };
    const auto usec = static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    // The timer wants an absolute time on libpulse's clock, in microseconds: a timeout of 500 ms
    // adds 500000.
    pa_time_event* timer = lib.ContextTimer(context, lib.Now() + usec, expired, this);
    // Waiting gives up the lock while asleep and holds it again on return, which lets the loop's
    // thread work meanwhile. The state is checked before the first sleep, so a change that has
    // already happened is not slept through.
    while (!ready(*this) && !failed(*this) && !timedOut)
        lib.Wait(loop);
    // Freed even if it never fired: left armed, it could set `timedOut` during a later wait.
    if (timer)
        lib.MainloopApi(loop)->time_free(timer);
    // Asked once more, so that readiness arriving together with the timeout still counts.
    return ready(*this);
}

PulseStream::~PulseStream()
{
    // Without a loop nothing else was created. With one, the later members may still be null, if
    // `Open` gave up halfway.
    if (!loop)
        return;
    // Nothing runs on libpulse's thread any more while the rest is let go.
    lib.MainloopStop(loop);
    if (drain) {
        lib.OperationCancel(drain);
        lib.OperationUnref(drain);
    }
    // The stream goes before the context it belongs to, and the loop last, since both rely on it.
    if (stream) {
        lib.StreamDisconnect(stream);
        lib.StreamUnref(stream);
    }
    if (context) {
        lib.ContextDisconnect(context);
        lib.ContextUnref(context);
    }
    lib.MainloopFree(loop);
}

bool PulseStream::Play(const void* samples, std::size_t bytes, bool tellEnd)
{
    lib.Lock(loop);
    bool played = lib.ContextState(context) == PA_CONTEXT_READY && lib.StreamState(stream) == PA_STREAM_READY;
    if (played) {
        // The old drain belongs to the sound being cut; kept, it would leak when replaced, and
        // `Draining` would go on reporting on it.
        if (drain) {
            lib.OperationCancel(drain);
            lib.OperationUnref(drain);
            drain = nullptr;
        }
        // Before the write, or it would discard the new sound too. Dropping the reference does not
        // cancel the flush; nobody waits for its result.
        if (pa_operation* flush = lib.StreamFlush(stream, nullptr, nullptr))
            lib.OperationUnref(flush);
        // Copied by libpulse; the server keeps what lies past its target length.
        played = lib.StreamWrite(stream, samples, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0;
        // After the write, so that it covers the new samples. The next `Play` or the destructor
        // releases the operation.
        if (played && tellEnd)
            drain = lib.StreamDrain(stream, nullptr, nullptr);
    }
    lib.Unlock(loop);
    return played;
}

bool PulseStream::Draining()
{
    lib.Lock(loop);
    // A finished or cancelled operation is kept but no longer running, so this turns false by
    // itself. It is false too when the last `Play` did not ask for `tellEnd`.
    const bool draining = drain && lib.OperationState(drain) == PA_OPERATION_RUNNING;
    lib.Unlock(loop);
    return draining;
}

bool PulseStream::Gone()
{
    lib.Lock(loop);
    // Both were ready when `Open` returned, so any other state means a loss.
    const bool gone = lib.ContextState(context) != PA_CONTEXT_READY || lib.StreamState(stream) != PA_STREAM_READY;
    lib.Unlock(loop);
    return gone;
}
