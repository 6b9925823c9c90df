/*
 * Checks what is computed from a stored history: totals, frequent confusions, points in time
 * order, the moving average and the CSV export. The fixture writes four trainings of two users
 * through a HistoryStore, and the functions under test read them back through the same store, so a
 * result that mixes users shows up in the numbers. Quoting of CSV cells and the suggested file
 * name need no store and are checked with tables of inputs and expected texts.
 */
#include "core/history/statistics.h"
#include "core/records/record_table.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace history;

namespace {

// Typed, seconds and speed are taken as given and need not agree with the keys; only the errors
// are counted from the pairs. This lets a test set up totals without writing out hundreds of
// keystrokes.
TrainingRecord Training(const char* user, const char* startedAt, std::int32_t seconds, std::int32_t typed,
                        std::int64_t speed, const char* wrongPairs = "")
{
    TrainingRecord training;
    training.user = W(user);
    training.startedAt = startedAt;
    training.endedAt = startedAt;
    training.seconds = seconds;
    training.typed = typed;
    training.speed = speed;
    training.score = speed * 10;
    // "шщ шщ" : two wrong keys, ш asked and щ typed; then one right key.
    const Text pairs = W(wrongPairs);
    // Steps over two letters and a space, so eight characters give pairs at 0, 3 and 6. Writing i
    // + 1 < size, and not i < size - 1, matters for the empty default: the unsigned subtraction
    // would wrap round.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 3) {
        training.keys.push_back({static_cast<unsigned char>(pairs[i]), static_cast<unsigned char>(pairs[i + 1]), 90, false});
        ++training.errors;
    }
    // A right key in every training, which must not turn up among the confusions.
    training.keys.push_back({0xE0, 0xE0, 100, true});
    return training;
}

class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The four get the ids 1 to 4, so a training added by a test is number 5. The last one
        // lasted 0 seconds and must count in the totals without upsetting the average speed.
        store.Add(Training("Тюлимон", "2026-12-01T10:00:00+03:00", 60, 120, 120, "шщ шщ ао"));
        store.Add(Training("Гость", "2026-12-02T10:00:00+03:00", 60, 300, 300, "шщ шщ шщ"));
        store.Add(Training("Тюлимон", "2026-12-20T08:00:00+01:00", 90, 270, 180, "шщ ао ео"));
        store.Add(Training("Тюлимон", "2026-12-20T10:00:00+03:00", 0, 3, 0, "\bщ"));
    }

    WorkingDirectory dir;
    // Declared after dir, so the directory exists before the store opens its file and goes away
    // only after the store has closed it.
    HistoryStore store{HistoryFileName, HistoryStore::Access::Write};
};

TEST_F(StatisticsTest, TotalsAreTheUsersOwn)
{
    const Totals totals = UserTotals(store, W("Тюлимон"));
    EXPECT_EQ(totals.trainings, 3);
    EXPECT_EQ(totals.seconds, 150);
    EXPECT_EQ(totals.typed, 393);
    // The other user's 300 must not appear here.
    EXPECT_EQ(totals.bestSpeed, 180);
    EXPECT_EQ(totals.averageSpeed, 156);  // 390 characters in 2.5 minutes, the 3 of no second left out
    EXPECT_EQ(UserTotals(store, W("Тюлимон"), "letters").trainings, 3);
    EXPECT_EQ(UserTotals(store, W("Тюлимон"), "words").trainings, 0) << "of one mode only";
    const Totals none = UserTotals(store, W("Никто"));
    EXPECT_EQ(none.trainings + none.seconds + none.typed + none.bestSpeed + none.averageSpeed, 0);
}

// The average speed is a mean of measured speeds, so never above the best.
TEST(UserTotals, TheAverageSpeedNeverStandsAboveTheBest)
{
    struct Row {
        const char* what;
        // Seconds first, then characters typed.
        std::vector<std::pair<std::int32_t, std::int32_t>> secondsTyped;
        std::int64_t best, average;
    };
    // In the first row 21 characters in one second are 1260 a minute; dividing all 221 characters
    // by that second would give 13260, far above the best. In the last row 200 characters in 90
    // seconds make 133.3, stored as 133, while the best is 100 in 30 seconds, which is 200.
    const Row rows[] = {
        {"one second timed among ten ended before their first", {{1, 21}, {0, 20}, {0, 20}, {0, 20}, {0, 20},
                                                                  {0, 20}, {0, 20}, {0, 20}, {0, 20}, {0, 20}, {0, 20}},
         1260, 1260},
        {"none timed", {{0, 12}, {0, 7}}, 0, 0},
        {"two timed", {{60, 100}, {30, 100}}, 200, 133},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh directory for each row, so the totals of one do not run into the next.
        WorkingDirectory dir;
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        for (const auto& [seconds, typed] : row.secondsTyped) {
            // There may be no result for a training, and its speed is then stored as 0.
            const std::optional<TRecord> result = ResultOf(W("Я"), typed, seconds);
            store.Add(Training("Я", "2026-12-21T09:30:00+03:00", seconds, typed, result ? result->Speed : 0));
        }
        const Totals totals = UserTotals(store, W("Я"));
        EXPECT_EQ(totals.bestSpeed, row.best);
        EXPECT_EQ(totals.averageSpeed, row.average);
        EXPECT_LE(totals.averageSpeed, totals.bestSpeed);
    }
}

TEST_F(StatisticsTest, ConfusionsMostFrequentFirstForTheUserOnly)
{
    std::string text;
    // Counts add up across trainings: ш typed as щ is 2 from the first and 1 from the second,
    // which makes 3.
    for (const Confusion& c : Confusions(store, W("Тюлимон"), 10))
        text += StoredChar(c.expected) + StoredChar(c.typed) + std::to_string(c.times) + " ";
    // Equal counts in the order of the characters asked for.
    EXPECT_EQ(text, "шщ3 ао2 \bщ1 ео1 ");
    EXPECT_EQ(Confusions(store, W("Тюлимон"), 2).size(), 2u);
}

// Times with different offsets are compared as instants: 08:00+01:00 and
// 10:00+03:00 of the same day are one instant, in the order written.
TEST_F(StatisticsTest, TrainingPointsInTimeOrderSinceAnInstant)
{
    const auto text = [](const std::vector<TrainingPoint>& points) {
        std::string out;
        for (const TrainingPoint& p : points)
            out += std::to_string(p.startedUnix) + ":" + std::to_string(p.speed) + "/" + std::to_string(p.errors) + " ";
        return out;
    };
    EXPECT_EQ(text(TrainingPoints(store, W("Тюлимон"), std::nullopt)),
              "1796108400:120/3 1797750000:180/3 1797750000:0/1 ");
    // The bound itself is included: both trainings of that second are returned, and one second
    // later gives none.
    EXPECT_EQ(text(TrainingPoints(store, W("Тюлимон"), 1797750000)), "1797750000:180/3 1797750000:0/1 ");
    EXPECT_EQ(text(TrainingPoints(store, W("Тюлимон"), 1797750001)), "");
}

TEST(MovingAverage, AveragesOverTheWindowAndFewerAtTheStart)
{
    // With a window of 3 the second value is (10 + 20) / 2 = 15, and the fourth drops the 10: (20
    // + 30 + 40) / 3 = 30.
    EXPECT_EQ(MovingAverage({10, 20, 30, 40}, 3), (std::vector<double>{10, 15, 20, 30}));
    EXPECT_EQ(MovingAverage({}, 3), std::vector<double>{});
}

TEST_F(StatisticsTest, CsvHasAHeaderAndOneQuotedRowPerTraining)
{
    TrainingRecord test = Training("Иванов, \"Ваня\"", "2026-12-21T09:30:00+03:00", 30, 60, 120);
    test.kind = {TrainingMode::Test, MaterialWords | MaterialCapitals, std::nullopt, 60};
    store.Add(test);
    // An absent text_id leaves an empty field between two commas, not a 0. Quotes inside a quoted
    // name are doubled.
    EXPECT_EQ(TrainingsCsv(store, W("Иванов, \"Ваня\"")),
              "id,user,started_at,ended_at,seconds,typed,errors,speed,score,level_start,level_end,mode,"
              "error_correction,end_reason,material,text_id,test_seconds\r\n"
              "5,\"Иванов, \"\"Ваня\"\"\",2026-12-21T09:30:00+03:00,2026-12-21T09:30:00+03:00,30,60,0,120,1200,1,1,"
              "test,0,exit,34,,60\r\n");
    const std::string all = TrainingsCsv(store, W("Тюлимон"));
    // The header and the user's three trainings, each ended by one line break.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
}

struct CellCase {
    const char* name;
    const char* value;
    // Decides whether a leading sign is taken for a formula: "-2+3" as text gets an apostrophe,
    // "-5" as a number stays as it is.
    CsvCell cell;
    const char* written;
};
void PrintTo(const CellCase& row, std::ostream* os) { *os << row.name; }

class CsvCellTest : public ::testing::TestWithParam<CellCase> {};

// A spreadsheet runs a cell that starts like a formula; a leading ' makes it
// text. Numbers are the program's own and never formulas, "-5" included.
TEST_P(CsvCellTest, IsQuotedWhereItMustAndNeverRunsAsAFormula)
{
    EXPECT_EQ(CsvField(GetParam().value, GetParam().cell), GetParam().written);
}

// The apostrophe goes in before the quoting, so it ends up inside the quotes, as in the formula
// with a comma. A carriage return calls for quotes as well as the apostrophe, a tab for the
// apostrophe alone.
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvCellTest,
    ::testing::Values(CellCase{"plain", "Тюлимон", CsvCell::Text, "Тюлимон"},
                      CellCase{"comma", "Иванов, Ваня", CsvCell::Text, "\"Иванов, Ваня\""},
                      CellCase{"quote", "a\"b", CsvCell::Text, "\"a\"\"b\""},
                      CellCase{"line_break", "a\nb", CsvCell::Text, "\"a\nb\""},
                      CellCase{"equals", "=1+2", CsvCell::Text, "'=1+2"},
                      CellCase{"plus", "+7", CsvCell::Text, "'+7"},
                      CellCase{"minus", "-2+3", CsvCell::Text, "'-2+3"},
                      CellCase{"at", "@SUM(A1)", CsvCell::Text, "'@SUM(A1)"},
                      CellCase{"tab", "\t=1", CsvCell::Text, "'\t=1"},
                      CellCase{"carriage_return", "\r=1", CsvCell::Text, "\"'\r=1\""},
                      CellCase{"formula_with_comma", "=SUM(1,2)", CsvCell::Text, "\"'=SUM(1,2)\""},
                      CellCase{"equals_later", "a=1", CsvCell::Text, "a=1"},
                      CellCase{"negative_number", "-5", CsvCell::Number, "-5"},
                      CellCase{"empty", "", CsvCell::Text, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// What another program wrote into the file is neutralised as well: a text
// stored in a number's column, and the user's name.
TEST_F(StatisticsTest, CsvNeutralisesFormulasInTextsAndLeavesNumbers)
{
    store.Add(Training("=1+2", "2026-12-21T09:30:00+03:00", 30, 60, 120));
    // SQLite lets a text stand in an integer column of an ordinary table, so the export has to go
    // by the stored value and not by the column: level_end gets the apostrophe, while score, a
    // real number, keeps its bare minus.
    sqlite3_exec(store.Handle(), "UPDATE trainings SET end_reason = '@x', score = -7, level_end = '=2' WHERE id = 5",
                 nullptr, nullptr, nullptr);
    EXPECT_EQ(TrainingsCsv(store, W("=1+2")),
              "id,user,started_at,ended_at,seconds,typed,errors,speed,score,level_start,level_end,mode,"
              "error_correction,end_reason,material,text_id,test_seconds\r\n"
              "5,'=1+2,2026-12-21T09:30:00+03:00,2026-12-21T09:30:00+03:00,30,60,0,120,-7,1,'=2,letters,0,'@x,0,,\r\n");
}

struct FileNameCase {
    const char* name;
    // A std::string because some names are put together by Repeated when the table is built.
    std::string user;  // UTF-8
    std::string suggested;
};
void PrintTo(const FileNameCase& row, std::ostream* os) { *os << row.name; }

std::string Repeated(const char* utf8, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += utf8;
    return text;
}

class CsvFileNameTest : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(CsvFileNameTest, IsOneValidFileNameThatFits)
{
    const std::string name = CsvFileName(W(GetParam().user.c_str()));
    EXPECT_EQ(name, GetParam().suggested);
    // The limit is in bytes, and a Cyrillic letter takes two in UTF-8.
    EXPECT_LE(name.size(), MaxFileNameBytes);
    // Half a character left by a cut would not survive the way to Windows-1251 and back.
    EXPECT_EQ(cp1251::ToUtf8(cp1251::FromUtf8(name)), name) << "whole characters only";
    EXPECT_EQ(name.find_first_of("\"/\\"), std::string::npos);
    EXPECT_TRUE(std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
}

// The name has 230 bytes to itself. After one Latin letter, 114 Cyrillic ones make 229, and
// another would reach 231, so a byte is left unused. With 114 letters and two spaces the cut falls
// right after the spaces, which are then dropped. A name that comes out empty also loses the space
// before it. In the unassigned-byte row the literal is split so that the b is not read as part of
// the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Users, CsvFileNameTest,
    ::testing::Values(
        FileNameCase{"plain", "Тюлимон", "Статистика Тюлимон.csv"},
        FileNameCase{"quotes_dropped", "Иванов, \"Ваня\"", "Статистика Иванов, Ваня.csv"},
        FileNameCase{"slashes", "a/b\\c", "Статистика a_b_c.csv"},
        FileNameCase{"control_characters", "a\tb\x7f", "Статистика a_b_.csv"},
        FileNameCase{"unassigned_byte", "a\xc2\x98" "b", "Статистика a_b.csv"},
        FileNameCase{"only_quotes", "\"\"", "Статистика.csv"},
        // 21 bytes before the name, 4 after: 230 for it, 115 Cyrillic letters.
        FileNameCase{"longest_that_fits", Repeated("Ж", 115), "Статистика " + Repeated("Ж", 115) + ".csv"},
        FileNameCase{"cut_on_a_character", Repeated("Ж", 116), "Статистика " + Repeated("Ж", 115) + ".csv"},
        FileNameCase{"cut_before_a_wide_letter", "a" + Repeated("Ж", 200), "Статистика a" + Repeated("Ж", 114) + ".csv"},
        FileNameCase{"no_space_left_at_the_cut", Repeated("Ж", 114) + "  Ж", "Статистика " + Repeated("Ж", 114) + ".csv"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
