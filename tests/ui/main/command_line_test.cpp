// The platform the trainer asks Qt for: on a Wayland desktop it goes through
// XWayland, and without X it says so instead of starting a strip that cannot
// dock (or of Qt's abort where no compositor answers).
#include "ui/main/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = PlatformChoice::Kind;

// One row of the table below: a request and the choice it must lead to. `noted` says whether a
// message for the user has to come with that choice. `name` also becomes the end of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct PlatformCase {
    const char* name;
    PlatformRequest request;
    Kind kind;
    bool noted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlatformCase; without it a failing row would be printed as raw bytes.
void PrintTo(const PlatformCase& row, std::ostream* out) { *out << row.name; }

class Platform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(Platform, IsChosen)
{
    const PlatformCase& row = GetParam();
    const PlatformChoice choice = ChoosePlatform(row.request);
    EXPECT_EQ(choice.kind, row.kind);
    EXPECT_EQ(!choice.note.empty(), row.noted) << choice.note;
    // A note has to fit on one line; an empty one passes here too.
    EXPECT_EQ(choice.note.find('\n'), std::string::npos);
}

PlatformRequest None() { return PlatformRequest(); }
PlatformRequest X11()
{
    PlatformRequest request;
    request.display = true;
    return request;
}
// With false only the compositor is there and `display` keeps its default, which is the case that
// must end in NeedsX.
PlatformRequest Wayland(bool withXWayland)
{
    PlatformRequest request;
    request.display = withXWayland;
    request.waylandDisplay = true;
    request.sessionType = "wayland";
    return request;
}
// Takes the request by value and returns the changed copy, as With and Argument do, so the calls
// nest: Argument(With(X11(), "wayland"), "xcb") sets both sources, and the argument has to win.
PlatformRequest SessionType(PlatformRequest request, std::string type)
{
    request.sessionType = std::move(type);
    return request;
}
PlatformRequest With(PlatformRequest request, std::string environment)
{
    request.environment = std::move(environment);
    return request;
}
PlatformRequest Argument(PlatformRequest request, std::string value)
{
    request.argument = std::move(value);
    return request;
}

// A note is expected where Wayland was asked for by name or X is missing. Wayland(true) alone
// moves to X silently, but the same desktop with "wayland" in the environment gets X and a note.
INSTANTIATE_TEST_SUITE_P(
    Rows, Platform,
    ::testing::Values(
        PlatformCase{"X11Desktop", X11(), Kind::AsRequested, false},
        PlatformCase{"NoDisplayAtAllLeftToTheXMessage", None(), Kind::AsRequested, false},
        PlatformCase{"WaylandDesktopGoesThroughXWaylandQuietly", Wayland(true), Kind::X, false},
        PlatformCase{"WaylandSessionTypeAlone", SessionType(X11(), "wayland"), Kind::X, false},
        PlatformCase{"WaylandWithoutXWayland", Wayland(false), Kind::NeedsX, true},
        PlatformCase{"WaylandAskedOnAWaylandDesktop", With(Wayland(true), "wayland"), Kind::X, true},
        PlatformCase{"WaylandAskedWithoutAnyCompositor", With(None(), "wayland"), Kind::NeedsX, true},
        PlatformCase{"WaylandEglAsked", With(X11(), "wayland-egl"), Kind::X, true},
        PlatformCase{"WaylandFirstInAList", With(X11(), "wayland;xcb"), Kind::X, true},
        PlatformCase{"WaylandAfterXInAList", With(X11(), "xcb;wayland"), Kind::X, true},
        PlatformCase{"XAskedOnAWaylandDesktop", With(Wayland(true), "xcb"), Kind::AsRequested, false},
        PlatformCase{"XWithPluginArguments", With(Wayland(true), "xcb:nograb"), Kind::AsRequested, false},
        PlatformCase{"OffscreenOnAWaylandDesktop", With(Wayland(false), "offscreen"), Kind::AsRequested, false},
        PlatformCase{"OptionWinsOverTheVariable", Argument(With(X11(), "wayland"), "xcb"), Kind::AsRequested,
                     false},
        PlatformCase{"WaylandOption", Argument(X11(), "wayland"), Kind::X, true},
        PlatformCase{"WaylandOptionWithoutX", Argument(None(), "wayland"), Kind::NeedsX, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformOption, TheLastOneCountsAndAMissingValueIsNone)
{
    // `argv` points into these strings, so the vector must not grow or change once the pointers
    // are taken.
    std::vector<std::string> words{"stukotei", "-platform", "wayland", "--platform", "xcb", "-platform"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // The result is the index of the value, not of the option: 4 is "xcb". The last "-platform",
    // at 5, has no value and does not displace it.
    EXPECT_EQ(PlatformArgumentIndex(static_cast<int>(argv.size()), argv.data()), 4);
    EXPECT_EQ(PlatformArgumentIndex(3, argv.data()), 2);
    // The count ends right after "-platform"; "wayland" still lies behind it in the array but must
    // not be read.
    EXPECT_EQ(PlatformArgumentIndex(2, argv.data()), std::nullopt);
}

TEST(LeftoverArguments, NoneStartsAndTheFirstIsNamed)
{
    EXPECT_EQ(LeftoverArgumentsMessage({}), std::nullopt);
    EXPECT_EQ(LeftoverArgumentsMessage({"--helper", "x"}),
              "stukotei: unknown option \"--helper\" (see stukotei --help)");
    EXPECT_EQ(LeftoverArgumentsMessage({"notes.txt"}),
              "stukotei: unexpected argument \"notes.txt\" (see stukotei --help)");
    // A lone dash counts as an argument, not as an option.
    EXPECT_EQ(LeftoverArgumentsMessage({"-"}), "stukotei: unexpected argument \"-\" (see stukotei --help)");
}

}  // namespace
