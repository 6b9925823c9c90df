// What the trainer makes of its command line and environment before Qt
// starts: the platform it runs on, and the arguments Qt left over.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The on-screen keyboard docks at the bottom of the screen and never takes
// the focus only under X; on Wayland it would be a second window of its
// own. So on a Wayland desktop the trainer goes through XWayland, and
// without an X display there it does not start.
struct PlatformRequest {
    std::string environment;              // QT_QPA_PLATFORM
    std::optional<std::string> argument;  // the value of Qt's -platform option
    bool display = false;                 // DISPLAY is set
    bool waylandDisplay = false;          // WAYLAND_DISPLAY is set
    std::string sessionType;              // XDG_SESSION_TYPE
};

struct PlatformChoice {
    enum class Kind {
        AsRequested,  // Qt picks as it is told, or as it would anyway
        X,            // QT_QPA_PLATFORM (and a -platform option) become xcb
        NeedsX,       // the note, and exit status 1
    };
    Kind kind = Kind::AsRequested;
    std::string note;  // one line for standard error, or nothing
};

PlatformChoice ChoosePlatform(const PlatformRequest& request);

// Where Qt's -platform option (also --platform) stands in argv, so that its
// value can be read and replaced; the value is at the index returned.
std::optional<int> PlatformArgumentIndex(int argc, char* argv[]);

// The line for standard error when arguments are left once Qt has taken its
// own options out, or nothing: the trainer itself takes none (the launcher
// answers --help and --version).
std::optional<std::string> LeftoverArgumentsMessage(const std::vector<std::string>& leftover);
