// The sound thread and how the window thread talks to it. The window thread
// only hands requests over and waits for answers: opening an output takes
// milliseconds, and seconds where a sound server does not answer, which no
// key may wait for. The sound thread opens the output when a sound is wanted
// and closes it once nothing has sounded for a rest, so an idle trainer
// wakes nobody; its own timing is the system clock's, since it waits on a
// condition.
//
// The sound server is played to through libpulse, and the files read with
// libsndfile, which it loads anyway; SDL is loaded only where no server
// answers (ALSA alone, or no sound at all), or at once when SDL_AUDIODRIVER
// asks for one of its drivers.
#pragma once

#include "core/training/sound_id.h"
#include "platform/sound/audio_library.h"
#include "platform/sound/clip.h"
#include "platform/sound/output.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class SoundThread {
public:
    using Milliseconds = std::chrono::milliseconds;

    SoundThread(const char* library, Milliseconds rest);
    // Starts the sound thread, which loads the libraries and reads the files.
    void Start();
    // Ends the thread; false when it did not end within a second (a sound
    // server that does not answer may hold it), and then the thread keeps
    // this object: it must not be destroyed.
    bool Stop();
    ~SoundThread();

    // Cuts what plays and starts `sound`, in the background.
    void Want(SoundId sound);
    // The same, and waits for the sound thread to have started it: its
    // length, or nothing when it is silence at once or no answer came.
    std::optional<Milliseconds> WantToEnd(SoundId sound);
    // What was played to the end is still being handed to the output.
    bool Playing();

    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

private:
    bool LoadLibrary();
    void Run();
    std::optional<Milliseconds> Begin(SoundId sound, bool toEnd);
    const Clip* ClipOf(SoundId sound);
    std::optional<Clip> ReadClip(const char* file);
    void Open(const Clip& clip);
    void Close();
    void Fail(const char* reason);

    const char* const library;
    const Milliseconds rest;
    const bool libraryOnly;
    AudioLibrary lib;
    enum class Library { NotTried, Loaded, Missing } libraryState = Library::NotTried;
    bool running = false;  // the sound thread runs
    bool serverLibrary = false;  // libpulse is there
    const SoundFileLibrary* soundFiles = nullptr;

    std::mutex mutex;
    std::condition_variable wake;      // a request, or the end
    std::condition_variable answered;  // a request was carried out; the thread ended
    // Guarded by mutex.
    std::optional<SoundId> wanted;
    bool wantedToEnd = false;
    unsigned long long wantedSerial = 0, answeredSerial = 0;
    std::optional<Milliseconds> answerLength;  // of the sound started for answeredSerial
    bool quit = false, ended = false;
    std::unique_ptr<Output> output;

    // The sound thread's own.
    std::thread thread;
    bool silentDriver = false;  // SDL's silent driver asked for: keep the time only
    bool failureShown = false;
    std::chrono::steady_clock::time_point nextOpen{}, restFrom{};
    std::array<std::optional<Clip>, SoundCount> clips;
};
