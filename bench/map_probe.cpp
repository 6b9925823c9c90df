// Starts a program under the current X server and watches it from outside:
// when each of its windows is mapped and when the program first draws into it
// (the first damage the X server reports for the window). Prints one line per
// event, flushed at once, so a script can act on them:
//   start <epoch ms>                   just before exec
//   map <ms> <title>                   the window is on the screen
//   paint <ms> <title> <VmHWM KiB>     the program's first drawing in it
//   exit <ms> <status> <maxrss KiB> <CPU ms>   the program has ended; its
//                                      CPU is user and system time, all threads
//   cpu <ms> <CPU ms> <threads>        at --cpu-at: what the program's threads
//                                      had run, read while it was stopped
//   key <ms> <keysym>                  at --key-at: the key was pressed and released
// Times are milliseconds since the exec. Actions are timed from the first
// drawing in the program's window whose title holds TITLE, MS after it:
//   --cpu-at TITLE MS      stop the program, read its threads' run time
//                          (exact, from the scheduler), let it go on
//   --key-at TITLE MS KEY  press and release KEY (a keysym name) through XTEST
//   --end-at TITLE MS      the same reading as --cpu-at, then kill it
//   stukotei_map_probe [actions...] <program> [args...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point started;

double Ms() { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }

long PeakRssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class Probe {
public:
    Probe(Display* display, pid_t pid) : display(display), pid(pid)
    {
        pidAtom = XInternAtom(display, "_NET_WM_PID", False);
        nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
        utf8Atom = XInternAtom(display, "UTF8_STRING", False);
    }

    // A window of the program inside `top` (itself, or a child of the
    // window manager's frame), or None.
    Window ClientOf(Window top)
    {
        if (PidOf(top) == pid)
            return top;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window found = None;
        if (XQueryTree(display, top, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && found == None; ++i)
                found = ClientOf(children[i]);
            if (children)
                XFree(children);
        }
        return found;
    }

    std::string Title(Window window)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display, window, nameAtom, 0, 1024, False, utf8Atom, &type, &format, &count, &after,
                               &data) == Success && data) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        return title.empty() ? "(untitled)" : title;
    }

private:
    long PidOf(Window window)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        long value = -1;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success && data) {
            if (count == 1)
                value = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        return value;
    }

    Display* display;
    pid_t pid;
    Atom pidAtom, nameAtom, utf8Atom;
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // windows vanish while we look

// The run time of every thread of a stopped process, in ms, and how many.
std::pair<double, int> ThreadsCpuMs(pid_t pid)
{
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    int count = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double runNs = 0;
        if (schedstat >> runNs) {
            ns += runNs;
            ++count;
        }
    }
    return {ns / 1e6, count};
}

// Every thread of the process stopped (state T), so none runs while they are read.
bool Stopped(pid_t pid)
{
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'T')
            return false;
    }
    return !error;
}

// Something to do to the program a while after one of its windows is first drawn.
struct Action {
    enum Kind { Cpu, Key, End } kind;
    std::string title;   // of the window whose first drawing starts the wait
    double delay;        // ms from that drawing
    std::string keysym;  // for Key
    double due = -1;     // ms since the exec, once the window was drawn
    bool done = false;
};

void PressKey(Display* display, const std::string& keysym)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

double CpuMs(const rusage& usage)
{
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char* argv[])
{
    std::vector<Action> actions;
    int first = 1;
    for (;;) {
        const std::string option = first < argc ? argv[first] : "";
        const int operands = option == "--key-at" ? 3 : option == "--cpu-at" || option == "--end-at" ? 2 : -1;
        if (operands < 0 || first + operands >= argc)
            break;
        Action action{option == "--key-at" ? Action::Key : option == "--cpu-at" ? Action::Cpu : Action::End,
                      argv[first + 1], std::atof(argv[first + 2]), {}};
        if (action.kind == Action::Key)
            action.keysym = argv[first + 3];
        actions.push_back(action);
        first += operands + 1;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--cpu-at TITLE MS | --key-at TITLE MS KEY | --end-at TITLE MS]... "
                             "<program> [args...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    int damageEvent, damageError;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    std::printf("start %lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch()).count()));
    std::fflush(stdout);
    started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::perror("exec");
        _exit(127);
    }

    Probe probe(display, pid);
    // Damage is watched on every new top-level window from its creation on,
    // so the first drawing cannot slip in before the watch is set.
    std::map<Window, Damage> damages;
    std::map<Window, std::string> mapped;  // the program's windows on screen
    std::set<Window> painted;

    for (;;) {
        int status;
        rusage usage{};
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            std::printf("exit %.1f %d %ld %.1f\n", Ms(), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                        usage.ru_maxrss, CpuMs(usage));
            return 0;
        }
        double nextDue = -1;
        for (Action& action : actions) {
            if (action.due < 0 || action.done)
                continue;
            if (Ms() < action.due) {
                nextDue = nextDue < 0 ? action.due : std::min(nextDue, action.due);
                continue;
            }
            action.done = true;
            if (action.kind == Action::Key) {
                PressKey(display, action.keysym);
                std::printf("key %.1f %s\n", Ms(), action.keysym.c_str());
            } else {
                kill(pid, SIGSTOP);
                for (int i = 0; i < 1000 && !Stopped(pid); ++i)
                    usleep(100);
                const auto [cpu, threads] = ThreadsCpuMs(pid);
                std::printf("cpu %.1f %.2f %d\n", Ms(), cpu, threads);
                kill(pid, action.kind == Action::End ? SIGKILL : SIGCONT);
            }
            std::fflush(stdout);
        }
        if (!XPending(display)) {
            int timeout = 20;
            if (nextDue >= 0)
                timeout = std::max(0, std::min(timeout, static_cast<int>(nextDue - Ms()) + 1));
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, timeout);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify) {
            const Window window = event.xcreatewindow.window;
            damages[window] = XDamageCreate(display, window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify) {
            const Window client = probe.ClientOf(event.xmap.window);
            if (client != None && !mapped.count(client)) {
                mapped[client] = probe.Title(client);
                if (!damages.count(client))
                    damages[client] = XDamageCreate(display, client, XDamageReportNonEmpty);
                std::printf("map %.1f %s\n", Ms(), mapped[client].c_str());
                std::fflush(stdout);
            }
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XDamageSubtract(display, notify.damage, None, None);
            const auto it = mapped.find(notify.drawable);
            if (it != mapped.end() && painted.insert(notify.drawable).second) {
                std::printf("paint %.1f %s %ld\n", Ms(), it->second.c_str(), PeakRssKiB(pid));
                std::fflush(stdout);
                for (Action& action : actions)
                    if (action.due < 0 && it->second.find(action.title) != std::string::npos)
                        action.due = Ms() + action.delay;
            }
        }
    }
}
