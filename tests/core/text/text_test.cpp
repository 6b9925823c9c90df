/*
 * Checks the basic text helpers: conversion between UTF-8 and code page 1251, splitting into
 * lines, the wording of error boxes and scores, Russian plural forms, and reading a file whole.
 * Most tests are tables of input and exact output at the edges of a rule. The last two work on
 * real files in a temporary directory, including the kinds of file that could make a reader hang.
 */
#include "core/text/app_error.h"
#include "core/text/number_format.h"
#include "core/text/text.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST(Cp1251, EveryByteSurvivesTheWayToUtf8AndBack)
{
    // The counter is an int because a char could not reach 256 and the loop would not end. Every
    // byte is tried, including 0x98, to which the code page assigns no character; it has to come
    // back as well.
    for (int byte = 0; byte < 256; ++byte) {
        const Text one(1, static_cast<char>(byte));
        EXPECT_EQ(cp1251::FromUtf8(cp1251::ToUtf8(one)), one) << "byte " << byte;
    }
}

TEST(Cp1251, MapsRussianLettersAndReplacesWhatTheCodePageLacks)
{
    // The letters from А to я fill 0xC0 to 0xFF without a gap, but Ё and ё lie outside at 0xA8 and
    // 0xB8, so a plain offset would miss them.
    EXPECT_EQ(cp1251::FromUtf8("аяАЯёЁ"), "\xE0\xFF\xC0\xDF\xB8\xA8");
    // The literal is split before the b, which would otherwise be read as one more digit of the
    // hex escape.
    EXPECT_EQ(cp1251::FromUtf8("a€b"), "a\x88" "b");
    // One question mark for each character, not for each of its three UTF-8 bytes.
    EXPECT_EQ(cp1251::FromUtf8("日本"), "??");
    EXPECT_EQ(cp1251::FromUtf8("\xFF" "x"), "?x") << "a broken UTF-8 byte";
}

struct SplitCase {
    const char* name;
    std::string content;
    std::vector<Text> lines;
};
void PrintTo(const SplitCase& row, std::ostream* out) { *out << row.name; }

class SplitLinesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, SplitsAsTheFilesAreWritten)
{
    EXPECT_EQ(SplitLines(GetParam().content), GetParam().lines);
}

// A CR with an LF right behind it is one line end, but LF then CR is two, with an empty line
// between. An end at the close of the content opens no further line, so "ab\r\ncd\r\n" gives two
// lines. The row with a NUL passes its length, because a string built from a plain literal would
// stop at the NUL and never test it.
INSTANTIATE_TEST_SUITE_P(LineEnds, SplitLinesTest, ::testing::Values(
    SplitCase{"crlf", "ab\r\ncd\r\n", {"ab", "cd"}},
    SplitCase{"lone_cr", "ab\rcd\r", {"ab", "cd"}},
    SplitCase{"lone_lf", "ab\ncd", {"ab", "cd"}},
    SplitCase{"lf_cr_is_two_ends", "ab\n\rcd", {"ab", "", "cd"}},
    SplitCase{"empty_lines_are_kept", "\r\n\r\nx", {"", "", "x"}},
    SplitCase{"nul_ends_the_text", std::string("ab\r\ncd\0ef\r\ngh", 12), {"ab", "cd"}},
    SplitCase{"empty_file", "", {}},
    SplitCase{"blanks_are_kept", " a \r\n", {" a "}}),
    [](const auto& info) { return info.param.name; });

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersSortingAfterIt)
{
    // The rule looks at the last character alone. A full stop does not sort after itself, so it is
    // not doubled, and an empty text, having no last character, stays empty.
    EXPECT_EQ(ErrorBoxText("Cannot open file Default.txt"), "Cannot open file Default.txt.");
    EXPECT_EQ(ErrorBoxText("ends with a stop."), "ends with a stop.");
    EXPECT_EQ(ErrorBoxText("bracket)"), "bracket)") << "')' sorts before '.'";
    EXPECT_EQ(ErrorBoxText("'x' is not a valid integer value"), "'x' is not a valid integer value.");
    EXPECT_EQ(ErrorBoxText("\xC0"), "\xC0.") << "bytes compare unsigned";
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST(FormatScore, WritesTheSpaceOfThePatternAndRoundsHalvesUp)
{
    // The space stands before the last three digits and is written even when nothing precedes it,
    // hence " 56". Further digits are not grouped: 1234567 gives "1234 567". Rounding comes first,
    // so 999.5 already reads as a thousand, and 2.5 giving 3 rules out rounding halves to even.
    const std::pair<Extended, const char*> cases[] = {
        {0, " 0"}, {0.4L, " 0"}, {0.5L, " 1"}, {2.5L, " 3"}, {56, " 56"}, {999, " 999"},
        {999.5L, "1 000"}, {1234, "1 234"}, {10000, "10 000"}, {1234567, "1234 567"},
        {67.5L, " 68"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatScore(value), text) << static_cast<double>(value);
}

TEST(RussianPluralForm, FollowsTheLastTwoDigits)
{
    using enum PluralForm;
    // 11 to 14 take Many whatever their last digit, and so do 111 and 112, while 101 and 122 go by
    // the last digit again. The sign plays no part: -1 is One and -12 is Many.
    const std::pair<std::int64_t, PluralForm> cases[] = {
        {0, Many},   {1, One},    {2, Few},    {4, Few},    {5, Many},   {11, Many},   {12, Many},
        {14, Many},  {20, Many},  {21, One},   {22, Few},   {25, Many},  {101, One},   {111, Many},
        {112, Many}, {122, Few},  {1000, Many}, {1001, One}, {-1, One},  {-12, Many},
    };
    for (const auto& [count, form] : cases)
        EXPECT_EQ(RussianPluralForm(count), form) << count;
}

TEST(ReadWholeFile, ReadsBytesAndTurnsEveryFailureIntoNothing)
{
    WorkingDirectory dir;
    // The length is given because of the NUL inside. With the CR LF at the end, the row shows that
    // reading neither stops at a NUL nor translates line ends.
    const std::string bytes("a\0\xFF\r\n", 5);
    dir.Write("file.bin", bytes);
    EXPECT_EQ(ReadWholeFile("file.bin"), bytes);
    EXPECT_EQ(ReadWholeFile("missing"), std::nullopt);
}

TEST(ReadWholeFile, RefusesWhatIsNoRegularFileAtOnce)
{
    WorkingDirectory dir;
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
    // A link to a device: the check has to judge what the link leads to, not the link itself.
    ASSERT_EQ(::symlink("/dev/zero", "zero"), 0);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The bare name fits however long the temporary directory's
    // path is, as the bind is relative to the working directory.
    std::strcpy(address.sun_path, "socket");
    // Binding is what creates the socket's entry in the directory; without it the loop below would
    // only meet a name that does not exist.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // A FIFO without a writer would block in open and /dev/zero never ends:
    // a regression shows as this alarm ending the test program. The FIFO
    // comes first, so that a lost check stops the test before /dev/zero.
    ::alarm(5);
    for (const char* name : {"folder", "fifo", "socket", "zero"})
        ASSERT_EQ(ReadWholeFile(name), std::nullopt) << name;
    ::alarm(0);
    ::close(listening);
}
