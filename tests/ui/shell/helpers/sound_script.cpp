// Plays one script of sounds with the SDL driver its environment names and
// prints what it saw; the sound tests start it as a child, so that each
// script loads the audio library afresh, and read what it played from SDL's
// disk driver.
//   stukotei_sound_script cut | to-end | rest | retry | restart
#include "ui/shell/sound.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;

int Threads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Polls for up to `limit` until the thread count is `wanted`.
bool WaitForThreads(int wanted, std::chrono::milliseconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (Threads() != wanted) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string_view script = argc > 1 ? argv[1] : "";
    if (script == "cut") {
        // Auth, then after 300 ms the click: nothing of Auth may follow the click.
        Sound sound(SoundClock::System());
        sound.Play(SoundId::Auth);
        std::this_thread::sleep_for(300ms);
        sound.Play(SoundId::MsgType);
        std::this_thread::sleep_for(600ms);
    } else if (script == "to-end") {
        // Ends as soon as PlayToEnd returns, which stops the device.
        Sound sound(SoundClock::System());
        sound.PlayToEnd(SoundId::Auth);
    } else if (script == "rest") {
        // A short rest, so that the script need not wait long for it.
        Sound sound(SoundClock::System(), Sound::kSystemLibrary, 100ms);
        const int idle = Threads();
        sound.Play(SoundId::MsgType);
        std::this_thread::sleep_for(50ms);
        std::printf("threads while playing: %+d\n", Threads() - idle);
        std::printf("rested: %s\n", WaitForThreads(idle, 10s) ? "yes" : "no");
        sound.PlayToEnd(SoundId::MsgType);
        std::printf("threads when played again: %+d\n", Threads() - idle);
    } else if (script == "retry") {
        // The device cannot open until its folder exists; the next sound
        // after the retry interval finds it.
        Sound sound(SoundClock::System());
        sound.PlayToEnd(SoundId::MsgType);
        const std::string file = std::getenv("SDL_DISKAUDIOFILE");
        mkdir(file.substr(0, file.rfind('/')).c_str(), 0700);
        std::this_thread::sleep_for(Sound::kRetryAfter + 100ms);
        sound.PlayToEnd(SoundId::Auth);
    } else if (script == "restart") {
        // Plays, then waits while the caller restarts the sound server, and
        // plays again on the device it opened on the old one.
        Sound sound(SoundClock::System());
        sound.PlayToEnd(SoundId::MsgType);
        std::cout << "played" << std::endl;
        std::string line;
        std::getline(std::cin, line);
        sound.PlayToEnd(SoundId::Auth);
        std::cout << "played again" << std::endl;
    } else {
        std::fprintf(stderr, "unknown script '%.*s'\n", static_cast<int>(script.size()), script.data());
        return 2;
    }
    return 0;
}
