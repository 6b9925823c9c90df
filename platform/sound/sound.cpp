#include "platform/sound/sound.h"

#include "platform/sound/sound_thread.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

class SystemClock final : public SoundClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint when) override { std::this_thread::sleep_until(when); }
};

}  // namespace

SoundClock& SoundClock::System()
{
    static SystemClock clock;
    return clock;
}

Sound& Sound::Instance()
{
    static Sound sound(SoundClock::System());
    return sound;
}

Sound::Sound(SoundClock& clock, const char* library, std::chrono::milliseconds rest)
    : clock(clock), thread(new SoundThread(library, rest))
{
    thread->Start();
}

Sound::~Sound()
{
    // A thread that did not end keeps its state.
    if (thread->Stop())
        delete thread;
}

void Sound::Play(SoundId sound) { thread->Want(sound); }

void Sound::PlayToEnd(SoundId sound)
{
    const auto start = clock.Now();
    const std::optional<std::chrono::milliseconds> length = thread->WantToEnd(sound);
    if (!length)
        return;
    // The GUI thread waits here on purpose: nothing may happen before the
    // end sound has finished. The output takes the last samples a little
    // before they are heard, so wait for the sound's full length too; a
    // stuck output cannot hold us much longer.
    const auto heard = start + *length;
    clock.SleepUntil(heard);
    const auto giveUp = heard + 1s;
    while (thread->Playing() && clock.Now() < giveUp)
        clock.SleepUntil(clock.Now() + 5ms);
}
