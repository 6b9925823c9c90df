// Starts a program under the current X server and watches it from outside:
// when each of its windows is mapped and when the program first draws into it
// (the first damage the X server reports for the window). Prints one line per
// event, flushed at once, so a script can act on them:
//   start <epoch ms>                   just before exec
//   map <ms> <title>                   the window is on the screen
//   paint <ms> <title> <VmHWM KiB>     the program's first drawing in it
//   exit <ms> <status> <maxrss KiB>    the program has ended
// Times are milliseconds since the exec.
//   stukotei_map_probe <program> [args...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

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

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [args...]\n", argv[0]);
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
        execvp(argv[1], argv + 1);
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
            std::printf("exit %.1f %d %ld\n", Ms(), WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                        usage.ru_maxrss);
            return 0;
        }
        if (!XPending(display)) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 20);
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
            }
        }
    }
}
