#include "ui/main/command_line.h"

#include <string_view>

namespace {

// Qt reads a list of platforms separated by ';', each with ':' before its
// own arguments, and takes the first that starts.
bool NamesWayland(std::string_view platforms)
{
    while (!platforms.empty()) {
        const std::size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        if (entry.substr(0, entry.find(':')).starts_with("wayland"))
            return true;
        if (end == std::string_view::npos)
            break;
        platforms.remove_prefix(end + 1);
    }
    return false;
}

const char* const CannotDock = "on Wayland the on-screen keyboard cannot dock";

}  // namespace

PlatformChoice ChoosePlatform(const PlatformRequest& request)
{
    using Kind = PlatformChoice::Kind;
    // The option wins over the variable, as in Qt.
    const std::optional<std::string> asked =
        request.argument ? request.argument
                         : (request.environment.empty() ? std::nullopt : std::optional(request.environment));
    // Unasked, Qt takes Wayland where the session is one.
    const bool wayland = asked ? NamesWayland(*asked) : request.waylandDisplay || request.sessionType == "wayland";
    if (!wayland)
        return {};
    if (!request.display)
        return {Kind::NeedsX, std::string("stukotei: needs X (XWayland), and DISPLAY is not set: ") + CannotDock};
    // Only a wish the user spelt out is worth a word when it is not followed.
    return {Kind::X, asked ? std::string("stukotei: going through XWayland: ") + CannotDock : std::string()};
}

std::optional<int> PlatformArgumentIndex(int argc, char* argv[])
{
    // The last one counts, as in Qt.
    std::optional<int> value;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-platform" || argument == "--platform")
            value = ++i;
    }
    return value;
}

std::optional<std::string> LeftoverArgumentsMessage(const std::vector<std::string>& leftover)
{
    if (leftover.empty())
        return std::nullopt;
    const std::string& first = leftover.front();
    const bool option = first.size() > 1 && first.front() == '-';
    return std::string("stukotei: ") + (option ? "unknown option \"" : "unexpected argument \"") + first
           + "\" (see stukotei --help)";
}
