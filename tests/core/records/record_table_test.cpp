/*
 * Tests the table of best results from its text form to its safe saving. ParseRecords reads
 * entries of four lines, a name and three numbers, and FormatRecords writes them back; ResultOf
 * turns characters and seconds into an entry, and InsertRecord finds its place. RecordBook joins
 * these steps with the file Records.dat. The RecordFile tests make saving fail in several ways, or
 * kill it, and then compare the file byte for byte, because a save must leave either the old
 * content or the whole new one.
 */
#include "core/records/record_table.h"

#include "core/text/app_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <tuple>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The line end is a parameter so that the same entry can be read with CR LF, lone LF or lone CR.
std::string Entry(const std::string& name, const std::string& score, const std::string& characters,
                  const std::string& speed, const std::string& end = "\r\n")
{
    return name + end + score + end + characters + end + speed + end;
}

std::string Lines(int count)
{
    std::string out;
    for (int i = 1; i <= count; ++i)
        out += (i % 4 == 1 ? "n" + std::to_string(i) : std::to_string(i)) + "\r\n";
    return out;
}

TRecordTable TableOfScores(std::initializer_list<std::int32_t> scores)
{
    TRecordTable table;
    int i = 0;
    for (std::int32_t score : scores) {
        // The name keeps the original index, so the order of names after an insertion shows what
        // moved. The list may hold at most as many scores as the table has places.
        table[i] = {"e" + std::to_string(i), score, i, i};
        ++i;
    }
    return table;
}

std::vector<Text> NamesOf(const TRecordTable& table)
{
    std::vector<Text> names;
    for (const TRecord& record : table)
        names.push_back(record.Name);
    return names;
}

// Gives the message of an AppError as text to compare; any other exception passes through and
// fails the test.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& error) {
        return error.Message();
    }
    return "(no error)";
}

// Changes when a file is replaced, emptied or grows.
std::tuple<ino_t, off_t, long> Identity(const char* fileName)
{
    struct stat st {};
    stat(fileName, &st);
    // A file renamed over the old one brings another inode; the size and the nanoseconds of the
    // change time catch a rewrite in place.
    return {st.st_ino, st.st_size, st.st_mtim.tv_nsec};
}

}  // namespace

TEST(ParseInteger, FollowsTheStringToIntegerRules)
{
    // Spaces may stand in front but not behind, one sign may follow them, and $ or 0x starts a
    // hexadecimal number. Both ends of the 32-bit range are read and one step beyond is refused:
    // $80000000 is 2147483648 and must not wrap to a negative value. The lowest value is written
    // as -2147483647 - 1 because 2147483648 does not fit an int.
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"12", 12},
        {"   12", 12},
        {"+12", 12},
        {"-12", -12},
        {"  -0", 0},
        {"007", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12 ", std::nullopt},
        {"\t12", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$1G", std::nullopt},
        {"+-1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$80000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseRecords, ReadsEntriesByTheFilesLineRules)
{
    const TRecord first{W("Тюлимон"), 12500, 25, 499};
    const std::string firstLines = Entry(W("Тюлимон"), "12500", "25", "499");
    // The variants spell the same entry in different ways, for example $1F3 = 256 + 240 + 3 = 499.
    // Where the text is cut by a NUL, the second copy behind it must not become an entry.
    const struct {
        const char* what;
        std::string content;
        int fromFile;  // entries expected to equal `first`, the rest default
    } cases[] = {
        {"empty file", "", 0},
        {"CR LF", firstLines, 1},
        {"lone LF", Entry(W("Тюлимон"), "12500", "25", "499", "\n"), 1},
        {"lone CR", Entry(W("Тюлимон"), "12500", "25", "499", "\r"), 1},
        {"no end after the last line", firstLines.substr(0, firstLines.size() - 2), 1},
        {"NUL ends the text", firstLines + '\0' + firstLines, 1},
        {"three lines are no entry", W("Тюлимон") + "\r\n12500\r\n25\r\n", 0},
        {"blanks and sign in front", Entry(W("Тюлимон"), "  12500", "+25", "$1F3"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TRecordTable table = ParseRecords(c.content);
        for (int i = 0; i < RecordPlaces; ++i)
            EXPECT_EQ(table[i], i < c.fromFile ? first : DefaultRecord()) << "entry " << i;
    }
}

TEST(ParseRecords, TakesAtMostTenEntriesAndKeepsNamesAsTheyAre)
{
    // 39 lines are nine entries and three lines over; the incomplete tenth is dropped without an
    // error.
    const TRecordTable nine = ParseRecords(Lines(39));
    EXPECT_EQ(nine[8], (TRecord{"n33", 34, 35, 36}));
    EXPECT_EQ(nine[9], DefaultRecord());

    const TRecordTable ten = ParseRecords(Lines(45));
    EXPECT_EQ(ten[9], (TRecord{"n37", 38, 39, 40}));

    // Blanks in front are skipped for numbers, but those around a name belong to it.
    const TRecordTable blanks = ParseRecords(Entry("  a b  ", "1", "2", "3"));
    EXPECT_EQ(blanks[0].Name, "  a b  ");
    EXPECT_EQ(DefaultRecord(), (TRecord{W("Неизвестный"), 0, 0, 0}));
}

TEST(ParseRecords, RejectsABadNumberLineWithItsText)
{
    // The message quotes the refused line as it stands, blanks included. In the LF CR case the CR
    // ends an empty line of its own, which is then read as the score.
    const struct {
        const char* what;
        std::string content;
        std::string message;
    } cases[] = {
        {"empty number line", Entry("a", "", "2", "3"), "'' is not a valid integer value"},
        {"blank after the digits", Entry("a", "1", "12 ", "3"), "'12 ' is not a valid integer value"},
        {"out of range", Entry("a", "1", "2", "2147483648"), "'2147483648' is not a valid integer value"},
        {"LF CR is two line ends", "a\n\r1\n2\n3\n", "'' is not a valid integer value"},
        {"in the tenth entry", Lines(36) + Entry("x", "1", "2", W("пять")),
         W("'пять' is not a valid integer value")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { ParseRecords(c.content); }), c.message) << c.what;
}

TEST(ResultOf, TruncatesTheExtendedResult)
{
    // The score is characters squared times 60 over the seconds, the speed characters times 60
    // over the seconds, both cut to whole numbers. The expected values keep the tiny error of the
    // calculation: 10 characters in 3 seconds are exactly 2000 points but give 1999, and 25 in 3
    // seconds give a speed of 499, not 500. Rounding, or another order of operations, could change
    // these results.
    const struct {
        std::int32_t typed, elapsed, score, speed;
    } cases[] = {
        {10, 3, 1999, 200},
        {25, 3, 12500, 499},
        {21, 5, 5292, 251},
        {3, 8, 67, 22},
        {0, 60, 0, 0},
        // Beyond the 32-bit fields: the best value they hold, not a wrapped one.
        {1000000, 10, 2147483647, 6000000},
    };
    for (const auto& c : cases) {
        const auto record = ResultOf("u", c.typed, c.elapsed);
        ASSERT_TRUE(record) << c.typed << "/" << c.elapsed;
        EXPECT_EQ(*record, (TRecord{"u", c.score, c.typed, c.speed})) << c.typed << "/" << c.elapsed;
    }
    // With 0 seconds there is nothing to divide by, so no entry is made.
    EXPECT_FALSE(ResultOf("u", 50, 0));
}

TEST(InsertRecord, PlacesBeforeTheFirstLowerScore)
{
    // The search runs from the top and stops at the first score strictly lower than the new one;
    // entries from there move down and the last falls out. The table is not sorted first: in 5,
    // 50, 40 a score of 20 takes place 0, because 5 is already lower. An equal score is passed
    // over, so 70 goes below the old 70.
    const struct {
        const char* what;
        TRecordTable table;
        std::int32_t score;
        // The index of the new entry, or -1 when no score is lower and the table stays as it was.
        int place;
        std::vector<Text> names;  // after the insertion; "new" is the new entry
    } cases[] = {
        {"equal score goes below", TableOfScores({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}), 70, 4,
         {"e0", "e1", "e2", "e3", "new", "e4", "e5", "e6", "e7", "e8"}},
        {"first place", TableOfScores({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}), 101, 0,
         {"new", "e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}},
        {"index 9 only replaces the tenth", TableOfScores({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}), 11, 9,
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "new"}},
        {"equal to the tenth is not placed", TableOfScores({100, 90, 80, 70, 60, 50, 40, 30, 20, 10}), 10, -1,
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}},
        {"file order is kept", TableOfScores({5, 50, 40, 3, 60, 0, 0, 0, 0, 0}), 20, 0,
         {"new", "e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}},
        {"unordered, later place", TableOfScores({50, 40, 3, 60, 0, 0, 0, 0, 0, 0}), 20, 2,
         {"e0", "e1", "new", "e2", "e3", "e4", "e5", "e6", "e7", "e8"}},
        {"score 0 among zeros", TableOfScores({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0, -1,
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}},
        {"negative scores are compared signed", TableOfScores({0, 0, 0, 0, 0, 0, 0, 0, 0, -5}), 0, 9,
         {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordTable table = c.table;
        EXPECT_EQ(InsertRecord(table, {"new", c.score, 1, 2}), c.place);
        EXPECT_EQ(NamesOf(table), c.names);
        if (c.place >= 0) {
            EXPECT_EQ(table[c.place].Score, c.score);
        }
    }
}

TEST(FormatRecords, WritesFortyLinesEndedByCrLf)
{
    TRecordTable table;
    table.fill(DefaultRecord());
    table[0] = {W("Тюлимон"), 12500, 25, 499};
    // An empty name, a negative score and the largest number must survive being written and read
    // back.
    table[1] = {"", -7, 0, 2147483647};
    std::string expected = Entry(W("Тюлимон"), "12500", "25", "499") + Entry("", "-7", "0", "2147483647");
    for (int i = 2; i < RecordPlaces; ++i)
        expected += Entry(W("Неизвестный"), "0", "0", "0");
    EXPECT_EQ(FormatRecords(table), expected);
    EXPECT_EQ(ParseRecords(expected), table);
}

TEST(FormatRecords, NeverWritesLineBreaksOrNulOfAName)
{
    TRecordTable table;
    table.fill(DefaultRecord());
    // The explicit length carries the NUL in the middle, where a plain literal would end after B;
    // it also takes in the literal's own closing NUL.
    table[0].Name = std::string("Ann\r\n12\rB\0b\n", 13);
    table[0].Score = 5;
    const std::string bytes = FormatRecords(table);
    EXPECT_EQ(bytes.substr(0, 11), "Ann12Bb\r\n5\r");
    // Ten entries of four lines: a break left in the name would shift every number after it.
    EXPECT_EQ(SplitLines(bytes).size(), 40u);
    EXPECT_EQ(ParseRecords(bytes)[0].Name, "Ann12Bb");
    EXPECT_EQ(ParseRecords(bytes)[1], DefaultRecord());
}

class RecordFile : public ::testing::Test {
protected:
    // The file expected after 25 characters in 3 seconds are added to an empty table.
    std::string Placed() const
    {
        std::string content = Entry(W("Тюлимон"), "12500", "25", "499");
        for (int i = 1; i < RecordPlaces; ++i)
            content += Entry(W("Неизвестный"), "0", "0", "0");
        return content;
    }

    // An old file that must survive a failed save byte for byte.
    const std::string old = Entry("old", "100", "10", "60") + Lines(4);
    WorkingDirectory dir;
};

TEST_F(RecordFile, AddResultSavesOnlyWhenPlaced)
{
    // An empty file loads as ten default entries with score 0.
    dir.Write("Records.dat", "");
    RecordBook book;
    book.Load();

    book.AddResult(W("Тюлимон"), 25, 3);
    EXPECT_EQ(book.NewRecordRow(), 0);
    EXPECT_EQ(dir.Read("Records.dat"), Placed());

    // Not placed: the row goes back to -1 and the file is not touched.
    dir.Write("Records.dat", "left alone");
    // A score of 0 is not above the zeros in the table, and the result with 0 seconds below makes
    // no entry at all. Any save would overwrite the marker text.
    book.AddResult("zero", 0, 30);
    EXPECT_EQ(book.NewRecordRow(), -1);
    book.AddResult("instant", 40, 0);
    EXPECT_EQ(book.NewRecordRow(), -1);
    EXPECT_EQ(dir.Read("Records.dat"), "left alone");
}

TEST_F(RecordFile, ReadingFailsWithoutAReadableFile)
{
    EXPECT_EQ(MessageOf([] { RecordBook().Load(); }), "Cannot open file Records.dat");
    // A directory of that name exists but cannot be read as a file, and must give the same
    // message.
    std::filesystem::create_directory("Records.dat");
    EXPECT_EQ(MessageOf([] { RecordBook().Load(); }), "Cannot open file Records.dat");
}

TEST_F(RecordFile, FailedSaveKeepsTheNewEntryInMemory)
{
    dir.Write("Records.dat", old);
    RecordBook book;
    book.Load();
    // Done after loading: a directory in the file's place makes the save fail for root as well,
    // where file permissions would not.
    std::filesystem::remove("Records.dat");
    std::filesystem::create_directory("Records.dat");

    // The entry is placed before the save throws, so the table and the row already show it, with
    // 12500 above the old 100.
    EXPECT_EQ(MessageOf([&] { book.AddResult("new", 25, 3); }), "Cannot create file Records.dat");
    EXPECT_EQ(book.NewRecordRow(), 0);
    EXPECT_EQ(book.Table()[0].Name, "new");
    EXPECT_EQ(book.Table()[1].Name, "old");
    EXPECT_TRUE(std::filesystem::is_directory("Records.dat"));
}

TEST_F(RecordFile, ReadOnlyFileIsNotReplaced)
{
    dir.Write("Records.dat", old);
    // Renaming a new file over this one needs rights on the directory only, so the save has to
    // respect the read-only mode by itself.
    ASSERT_EQ(chmod("Records.dat", 0444), 0);
    const TRecordTable table = ParseRecords(Placed());

    if (geteuid() != 0) {
        EXPECT_EQ(MessageOf([&] { WriteRecords("Records.dat", table); }), "Cannot create file Records.dat");
    } else {
        // Root may write anything: try as an ordinary user in a child.
        ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
        // Privileges are dropped in a child because the test process could not get them back. The
        // directory was opened to everyone first, so that only the file's own mode can stop the
        // save.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: after setuid the process may no longer change it. Exit code 77
            // tells the parent to skip.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(77);
            const std::string message = MessageOf([&] { WriteRecords("Records.dat", table); });
            // _exit leaves without running the destructors and exit handlers copied from the
            // parent, which still needs the directory.
            _exit(message == "Cannot create file Records.dat" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "cannot drop root privileges to uid 65534 here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save as an ordinary user did not fail as it should";
    }
    EXPECT_EQ(dir.Read("Records.dat"), old);
    // No temporary file may stay behind after a failed save.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Records.dat"});
}

TEST_F(RecordFile, FullDiskLeavesTheOldFileWhole)
{
    dir.Write("Records.dat", old);
    const TRecordTable table = ParseRecords(Placed());
    {
        // Writes beyond 64 bytes fail as on a full disk.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error
        // instead.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, so that it can be raised again without privileges.
        small.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string message = MessageOf([&] { WriteRecords("Records.dat", table); });
        // The limit and the handler are restored before the check, as the test's own output to a
        // file would fall under the limit too.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        EXPECT_EQ(message, "Cannot create file Records.dat");
    }
    EXPECT_EQ(dir.Read("Records.dat"), old);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Records.dat"});

    // The same table is saved once the limit is gone, which shows that the limit caused the
    // failure.
    WriteRecords("Records.dat", table);
    EXPECT_EQ(dir.Read("Records.dat"), Placed());
}

TEST_F(RecordFile, SaveKilledMidwayLeavesAWholeFile)
{
    // Big names make every save long enough to be killed in the middle.
    TRecordTable first, second;
    // 1 << 18 is 262144 bytes a name, about 2.5 MB for each save.
    for (int i = 0; i < RecordPlaces; ++i) {
        first[i] = {std::string(1 << 18, 'a'), 1, 2, 3};
        second[i] = {std::string(1 << 18, 'b'), 4, 5, 6};
    }
    const std::string versions[] = {old, FormatRecords(first), FormatRecords(second)};
    dir.Write("Records.dat", old);

    // Different delays aim the kill at different points of a save. The file is not reset between
    // rounds, so later ones start from what the previous kill left.
    for (int delayMs : {0, 3, 10, 30}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                // The child saves both versions in turn without end; it leaves by itself only when
                // a save throws.
                for (int n = 0;; ++n)
                    WriteRecords("Records.dat", n % 2 ? second : first);
            } catch (...) {
                _exit(1);
            }
        }
        // Once the child has replaced the file, it is busy with the next save.
        const auto before = Identity("Records.dat");
        // Waits for a replacement seen from here on, at most about 20 seconds, so that the child
        // is known to be saving.
        for (int waited = 0; Identity("Records.dat") == before && waited < 20000; ++waited)
            usleep(1000);
        usleep(delayMs * 1000);
        // SIGKILL cannot be caught, so no cleanup in the child can finish or undo the save.
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that exited by itself had a failed save, and the round would prove nothing about
        // the kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own";

        const std::string content = dir.Read("Records.dat");
        // Which version is found depends on timing; a mixture, a shortened file or an empty one
        // matches none of the three.
        EXPECT_TRUE(content == versions[0] || content == versions[1] || content == versions[2])
            << delayMs << " ms into a save the file holds " << content.size() << " bytes of no whole version";
    }
}
