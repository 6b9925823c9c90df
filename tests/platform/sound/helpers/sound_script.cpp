// Plays one script of sounds with the SDL driver its environment names, or
// to the sound server it names, and prints what it saw; the sound tests
// start it as a child, so that each script loads the libraries afresh,
// and read what it played from SDL's disk driver or the server's output.
// With --library it also says whether SDL was loaded.
//   stukotei_sound_script cut | to-end | rest | retry | restart [--library]
#include "platform/sound/sound.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// Open sockets: a connection to the sound server is one.
int Sockets()
{
    int count = 0;
    if (DIR* fds = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(fds)) {
            char target[64] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(link.c_str(), target, sizeof target - 1) > 0)
                count += std::string_view(target).rfind("socket:", 0) == 0;
        }
        closedir(fds);
    }
    return count;
}

bool AudioLibraryLoaded()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(Sound::SystemLibrary) != std::string::npos)
            return true;
    return false;
}

// Polls for up to `limit` until `count()` is `wanted`.
bool WaitFor(int (*count)(), int wanted, std::chrono::milliseconds limit)
{
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (count() != wanted) {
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
        Sound sound(SoundClock::System(), Sound::SystemLibrary, 100ms);
        const int idle = Threads(), idleSockets = Sockets();
        sound.Play(SoundId::MsgType);
        // The output opens on the sound thread, later on a loaded machine;
        // the silent driver opens none, and is given a second.
        for (const auto giveUp = std::chrono::steady_clock::now() + 1s;
             Threads() == idle && std::chrono::steady_clock::now() < giveUp;)
            std::this_thread::sleep_for(5ms);
        std::printf("threads while playing: %+d, sockets %+d\n", Threads() - idle, Sockets() - idleSockets);
        const bool rested = WaitFor(Threads, idle, 10s) && WaitFor(Sockets, idleSockets, 10s);
        std::printf("rested: %s\n", rested ? "yes" : "no");
        sound.PlayToEnd(SoundId::MsgType);
        std::printf("threads when played again: %+d, sockets %+d\n", Threads() - idle, Sockets() - idleSockets);
    } else if (script == "retry") {
        // The device cannot open until its folder exists; the next sound
        // after the retry interval finds it.
        Sound sound(SoundClock::System());
        sound.PlayToEnd(SoundId::MsgType);
        const std::string file = std::getenv("SDL_DISKAUDIOFILE");
        mkdir(file.substr(0, file.rfind('/')).c_str(), 0700);
        std::this_thread::sleep_for(Sound::RetryAfter + 100ms);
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
    if (argc > 2 && std::string_view(argv[2]) == "--library")
        std::printf("SDL loaded: %s\n", AudioLibraryLoaded() ? "yes" : "no");
    return 0;
}
