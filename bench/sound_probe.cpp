// Measures how long a key takes to be heard: presses a key through XTest
// and waits for the first samples that are not silence to come out of a
// PulseAudio monitor source, recorded by parec. The monitor hands samples on
// once the sink has played them, so the figure includes the sound server.
// Prints one line per key and a summary:
//   key <n> <ms>            (or "key <n> silent" when nothing came within a second)
//   latency median <ms> max <ms> over <n> keys, <k> silent
//   stukotei_sound_probe <monitor source> <keycode> <keys> <gap ms>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::atomic<long long> lastLoudNs{0};  // arrival of the latest chunk with sound in it
std::atomic<bool> running{true};
std::atomic<long long> chunksRead{0};

long long NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

void Record(FILE* samples)
{
    // 1 ms chunks at 48 kHz, mono, 16 bit.
    std::int16_t chunk[48];
    while (running && std::fread(chunk, sizeof chunk, 1, samples) == 1) {
        int peak = 0;
        for (std::int16_t s : chunk)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        if (peak > 256)
            lastLoudNs = NowNs();
        ++chunksRead;
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <monitor source> <keycode> <keys> <gap ms>\n", argv[0]);
        return 2;
    }
    const std::string device = std::string("--device=") + argv[1];
    const unsigned keycode = static_cast<unsigned>(std::atoi(argv[2]));
    const int keys = std::atoi(argv[3]);
    const auto gap = std::chrono::milliseconds(std::atoi(argv[4]));

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 1;
    const pid_t parec = fork();
    if (parec == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        execlp("parec", "parec", "--raw", "--format=s16le", "--rate=48000", "--channels=1", "--latency-msec=1",
            device.c_str(), static_cast<char*>(nullptr));
        std::perror("parec");
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE* samples = fdopen(pipeEnds[0], "r");
    std::thread recorder(Record, samples);
    // Half a second of samples first: parec is connected and streaming.
    for (const auto giveUp = Clock::now() + 10s; chunksRead < 500 && Clock::now() < giveUp;)
        std::this_thread::sleep_for(10ms);

    std::vector<double> latencies;
    int silent = 0;
    for (int i = 1; i <= keys; ++i) {
        // Wait for quiet, so that the onset found is this key's.
        while (NowNs() - lastLoudNs < 100'000'000)
            std::this_thread::sleep_for(5ms);
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        XSync(display, False);
        const long long pressed = NowNs();
        const long long giveUp = pressed + 1'000'000'000;
        while (lastLoudNs < pressed && NowNs() < giveUp)
            std::this_thread::sleep_for(200us);
        if (lastLoudNs >= pressed) {
            const double ms = (lastLoudNs - pressed) / 1e6;
            latencies.push_back(ms);
            std::printf("key %d %.1f\n", i, ms);
        } else {
            ++silent;
            std::printf("key %d silent\n", i);
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(gap);
    }
    running = false;
    kill(parec, SIGTERM);
    recorder.join();
    waitpid(parec, nullptr, 0);
    std::sort(latencies.begin(), latencies.end());
    const auto n = latencies.size();
    const double median = n == 0 ? 0 : n % 2 ? latencies[n / 2] : (latencies[n / 2 - 1] + latencies[n / 2]) / 2;
    std::printf("latency median %.1f max %.1f over %zu keys, %d silent\n", median, n ? latencies.back() : 0.0, n, silent);
    std::fflush(stdout);
    XCloseDisplay(display);
    return silent == 0 && n > 0 ? 0 : 1;
}
