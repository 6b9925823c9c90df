/*
 * Exercises HistoryStore against real SQLite files in a temporary directory. Records built by Keys
 * and Training go in through the store, and the results are read back over a separate raw
 * connection, so the checks see what reached the file and not what the store remembers. Other
 * tests prepare the file first, as an older schema, a damaged database or something foreign, and
 * check both the reported problem and that the file keeps its content. The concurrency tests hold
 * a lock from a second connection or write from forked child processes, and the last test checks
 * the key tallies computed from stored keystrokes.
 */
#include "core/history/history_store.h"
#include "core/history/key_tallies.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace history;

namespace {

// Keys as "expected typed ms" triples: "аа120 ас80" is а right after 120 ms,
// then а asked and с typed 80 ms later.
std::vector<Keystroke> Keys(std::initializer_list<std::tuple<const char*, const char*, int>> keys)
{
    std::vector<Keystroke> out;
    for (const auto& [expected, typed, ms] : keys) {
        const Text e = W(expected), t = W(typed);
        // Whether the key is right follows from comparing the two texts, so a table entry cannot
        // contradict itself. The casts through unsigned char keep codes above 0x7F from turning
        // negative.
        out.push_back({static_cast<unsigned char>(e.at(0)), static_cast<unsigned char>(t.at(0)), ms, e == t});
    }
    return out;
}

// Makes the counters agree with the keys: a right key adds to typed, a wrong one to errors, so
// four keys with two mistakes give 2 and 2. The start and end times are the same for all records
// made here, which leaves the order of adding as what tells older from newer.
TrainingRecord Training(const char* user, std::vector<Keystroke> keys)
{
    TrainingRecord training;
    training.user = W(user);
    training.startedAt = "2026-12-22T10:00:00+03:00";
    training.endedAt = "2026-12-22T10:01:00+03:00";
    training.keys = std::move(keys);
    for (const Keystroke& key : training.keys)
        (key.correct ? training.typed : training.errors) += 1;
    return training;
}

// One query's rows as text, "|" between columns and "; " between rows.
std::string Query(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    // Read-only and without the create flag, so a check can neither make a missing file nor change
    // an existing one.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Some tests query while another process is writing; without a timeout such a query would fail
    // at once on the lock.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    std::string out;
    sqlite3_stmt* statement = nullptr;
    // A failed prepare is reported but does not stop the function: the statement stays null,
    // sqlite3_step returns an error for it, and the result is an empty string.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!out.empty())
            out += "; ";
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // The pointer lasts only until the next step, so the text is copied straight away. An
            // SQL NULL comes as a null pointer and is written as the word NULL, which tells it
            // from an empty text in the expected strings.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            out += (i ? "|" : "") + std::string(text ? text : "NULL");
        }
    }
    // Has to come before the close: sqlite3_close refuses a connection that still has an
    // unfinalised statement.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

// sqlite3_open creates a missing file, and the tests below rely on that to build databases from
// nothing. A failed ASSERT leaves this function only; the calling test goes on.
void Exec(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class HistoryStoreTest : public ::testing::Test {
protected:
    WorkingDirectory dir;
    // Built from dir, so it must stay declared after it: members are initialised in order of
    // declaration.
    const std::string path = dir.Path() + "/" + HistoryFileName;
};

TEST_F(HistoryStoreTest, KeepsATrainingWithItsKeystrokesInOrder)
{
    // Two right and two wrong keys. The third is a Backspace typed where о was asked, which is
    // kept as a wrong key of its own and not as the removal of the one before.
    TrainingRecord training = Training("Тюлимон", Keys({{"а", "а", 0}, {"о", "щ", 95}, {"о", "\b", 40}, {"о", "о", 210}}));
    training.seconds = 3;
    training.speed = 40;
    training.score = 180;
    training.levelStart = 2;
    training.levelEnd = 3;
    training.kind.mode = TrainingMode::Frequent;
    training.errorCorrection = true;
    training.reason = EndReason::FrequentSwitch;
    {
        // The block destroys the store before the file is read back.
        HistoryStore store(path, HistoryStore::Access::Write);
        EXPECT_EQ(store.Add(training), 1);
    }
    EXPECT_EQ(Query(path, "PRAGMA user_version"), std::to_string(SchemaVersion));
    EXPECT_EQ(Query(path, "SELECT user, started_at, ended_at, seconds, typed, errors, speed, score, level_start,"
                          " level_end, mode, error_correction, end_reason, material, text_id, test_seconds"
                          " FROM trainings"),
              "Тюлимон|2026-12-22T10:00:00+03:00|2026-12-22T10:01:00+03:00|3|2|2|40|180|2|3|frequent|1|"
              "frequent_switch|0|NULL|NULL");
    // seq starts at 1 and follows the order of the keys vector. The ORDER BY is needed because SQL
    // promises no row order without it.
    EXPECT_EQ(Query(path, "SELECT training_id, seq, expected, typed, ms, correct FROM keystrokes ORDER BY seq"),
              "1|1|а|а|0|1; 1|2|о|щ|95|0; 1|3|о|\b|40|0; 1|4|о|о|210|1");
}

// What a training was made of, in its columns.
TEST_F(HistoryStoreTest, EveryKindOfTrainingIsStoredInItsColumns)
{
    struct Row {
        const char* what;
        TrainingKind kind;
        const char* stored;  // mode|material|text_id|test_seconds
    };
    // The material column holds one number with a bit for each option: words alone are 32, and
    // words with capitals, digits and the other hand's Shift are 54. The literal numbers are
    // deliberate here: renumbering the flags would change the meaning of rows already stored, and
    // comparing with the constants would not show it.
    const Row rows[] = {
        {"the level course as it always was", {}, "letters|0|NULL|NULL"},
        {"words with capitals, digits and the other hand's Shift",
         {TrainingMode::Words, MaterialWords | MaterialCapitals | MaterialDigits | MaterialOtherHandShift, std::nullopt,
          std::nullopt},
         "words|54|NULL|NULL"},
        {"a text with ё and marks", {TrainingMode::Text, MaterialYo | MaterialMarks, 7, std::nullopt}, "text|9|7|NULL"},
        {"a five-minute test on words", {TrainingMode::Test, MaterialWords, std::nullopt, 300}, "test|32|NULL|300"},
        {"a test on a passage of a text", {TrainingMode::Test, 0, 7, 60}, "test|0|7|60"},
    };
    HistoryStore store(path, HistoryStore::Access::Write);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TrainingRecord training = Training("Тюлимон", Keys({{"а", "а", 0}}));
        training.kind = row.kind;
        const std::int64_t id = store.Add(training);
        // The store is still open, so this second connection sees the row only because Add has
        // committed it. The returned id picks out the row among those of the earlier passes.
        EXPECT_EQ(Query(path, "SELECT mode, material, text_id, test_seconds FROM trainings WHERE id = " +
                                  std::to_string(id)),
                  row.stored);
        EXPECT_EQ(TrainingModeFromName(TrainingModeName(row.kind.mode)), row.kind.mode);
    }
    // An unknown name gives no mode at all, not a default one.
    EXPECT_EQ(TrainingModeFromName("typing"), std::nullopt);
}

// Adds a way to lay down an old file and a way to take a snapshot of it. A test takes the snapshot
// before opening the store and compares it with one taken after, so both must come from queries
// that work on either schema.
class OlderHistoryTest : public HistoryStoreTest {
protected:
    // A history of schema version 2 as the trainer wrote it.
    void MakeVersion2() const
    {
        std::ifstream in(std::string(STUKOTEI_SOURCE_DIR) + "/tests/core/history/fixtures/history_v2.sql");
        ASSERT_TRUE(in) << "the fixture";
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Tests call this once per loop pass, and the script must run against an empty file, not
        // the database of the pass before.
        std::filesystem::remove(path);
        Exec(path, sql);
    }
    // Everything a reader of the older schema could see.
    std::string Everything() const
    {
        // The columns are named because the current schema has more of them, such as material;
        // SELECT * would differ after the upgrade even with no data lost. The other two tables are
        // read with *, so a column added to them would make this comparison fail.
        return Query(path, "SELECT id, user, started_at, ended_at, seconds, typed, errors, speed, score, level_start,"
                           " level_end, mode, error_correction, end_reason FROM trainings ORDER BY id") +
               "\n" + Query(path, "SELECT * FROM keystrokes ORDER BY training_id, seq") + "\n" +
               Query(path, "SELECT * FROM confusions ORDER BY user, expected, typed");
    }
};

// An older history is brought up to date when it is next opened, for writing
// or for reading, and keeps every training, key and confusion as it was.
TEST_F(OlderHistoryTest, IsBroughtUpToDateWithoutLosingATraining)
{
    for (const auto access : {HistoryStore::Access::Write, HistoryStore::Access::Read}) {
        SCOPED_TRACE(access == HistoryStore::Access::Write ? "for writing" : "for reading");
        MakeVersion2();
        const std::string before = Everything();
        // Guards against comparing two empty snapshots, which would be equal and prove nothing.
        ASSERT_NE(before.find("frequent_switch"), std::string::npos);
        { HistoryStore store(path, access); }
        EXPECT_EQ(Query(path, "PRAGMA user_version"), std::to_string(SchemaVersion));
        EXPECT_EQ(Query(path, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Everything(), before);
        // The older trainings were level-course trainings with no option on.
        EXPECT_EQ(Query(path, "SELECT id, mode, material, text_id, test_seconds FROM trainings ORDER BY id"),
                  "1|letters|0|NULL|NULL; 2|frequent|0|NULL|NULL; 3|letters|0|NULL|NULL");
        EXPECT_EQ(Query(path, "SELECT count(*) FROM texts"), "0");
        EXPECT_EQ(Query(path, "SELECT count(*) FROM user_settings"), "0");

        HistoryStore store(path, HistoryStore::Access::Write);
        TrainingRecord training = Training("Тюлимон", Keys({{"о", "л", 0}}));
        training.kind = {TrainingMode::Text, MaterialYo, 1, std::nullopt};
        // The fixture holds trainings 1 to 3, so the next id is 4: numbering goes on across the
        // upgrade.
        EXPECT_EQ(store.Add(training), 4);
        // The fixture already counts л typed for о once, and Add raises that count to 2. A second
        // row for the same pair would show here as two values.
        EXPECT_EQ(Query(path, "SELECT times FROM confusions WHERE user = 'Тюлимон' AND typed = 'л'"), "2");
    }
}

// Bringing an older history up to date writes it: one whose pages do not
// hold together is left exactly as it was, for reading as for writing.
TEST_F(OlderHistoryTest, ADamagedOneIsNotBroughtUpToDate)
{
    for (const auto access : {HistoryStore::Access::Write, HistoryStore::Access::Read}) {
        SCOPED_TRACE(access == HistoryStore::Access::Write ? "for writing" : "for reading");
        MakeVersion2();
        // Keys enough for leaves of their own, then 3000 bytes of 0xFF into one.
        Exec(path, "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                   " INSERT INTO keystrokes SELECT 3, i, 'а', 'а', 100, 1 FROM n");
        // dbstat lists the pages of a database file and is present only when SQLite was built with
        // it. The lowest leaf page of the keystrokes table is the one to damage.
        const int page = std::stoi(
            Query(path, "SELECT min(pageno) FROM dbstat WHERE name = 'keystrokes' AND pagetype = 'leaf'"));
        // Page 1 carries the file header and the schema; damage there could be reported as a
        // different problem than damaged data.
        ASSERT_GT(page, 1);
        {
            // In a block of its own, so the bytes are flushed and the file closed before it is
            // read again.
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            // Pages count from 1 and are taken to be 4096 bytes, so page 5 would start at 16384
            // and the writing at 16392. The 8 bytes skipped are the leaf's header, which stays
            // intact, and 8 + 3000 still ends inside the page, so its neighbour is untouched.
            file.seekp(static_cast<std::streamoff>(page - 1) * 4096 + 8);
            file << std::string(3000, '\xFF');
        }
        std::ifstream in(path, std::ios::binary);
        const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            HistoryStore store(path, access);
            ADD_FAILURE() << "opened";
        } catch (const HistoryError& error) {
            EXPECT_EQ(error.What(), HistoryError::Problem::Damaged) << error.what();
        }
        std::ifstream after(path, std::ios::binary);
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two whole
        // binary files.
        EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()) == before)
            << "the file was written";
    }
}

// The first schema had no counts of confusions: they are made from the keys.
TEST_F(OlderHistoryTest, TheFirstSchemaGetsItsConfusionsCountedFromTheKeys)
{
    MakeVersion2();
    // Turns the version 2 file into a version 1 one: no table of confusions, an index over the
    // missed keys, and the older number. Opening it then has to pass through more than one schema
    // step.
    Exec(path, "DROP TABLE confusions; CREATE INDEX keystrokes_missed ON keystrokes(training_id, expected, typed)"
               " WHERE correct = 0; PRAGMA user_version = 1");
    { HistoryStore store(path, HistoryStore::Access::Read); }
    EXPECT_EQ(Query(path, "PRAGMA user_version"), std::to_string(SchemaVersion));
    EXPECT_EQ(Query(path, "SELECT user, expected, typed, times FROM confusions ORDER BY user, expected, typed"),
              "Иванов, \"Ваня\"|ф|ы|1; Тюлимон|о|\b|1; Тюлимон|о|л|1; Тюлимон|о|щ|1");
    EXPECT_EQ(Query(path, "SELECT count(*) FROM trainings"), "3");
    EXPECT_EQ(Query(path, "SELECT count(*) FROM keystrokes"), "9");
}

TEST_F(HistoryStoreTest, EveryEndReasonHasItsStoredName)
{
    // These names are written into the end_reason column, so a renamed one would no longer match
    // rows already stored. A new EndReason is not noticed here by itself and needs its own row.
    const std::pair<EndReason, const char*> rows[] = {
        {EndReason::Errors, "errors"},         {EndReason::NewTraining, "new_training"},
        {EndReason::Level, "level"},           {EndReason::FrequentSwitch, "frequent_switch"},
        {EndReason::Exit, "exit"},             {EndReason::TextEnd, "text_end"},
        {EndReason::TimeUp, "time_up"},
    };
    for (const auto& [reason, name] : rows)
        EXPECT_STREQ(EndReasonName(reason), name);
}

// What the trainer finds in place of a history it can use: the problem it
// reports, and the file exactly as it was.
TEST_F(HistoryStoreTest, NeverWritesOverAFileItCannotUse)
{
    using Problem = HistoryError::Problem;
    struct Row {
        const char* what;
        // Puts the unusable thing at the given path; it runs once per row, and both kinds of
        // access then meet the same file.
        std::function<void(const std::string&)> make;
        Problem problem;
    };
    // The newer-schema row depends on 7 being above SchemaVersion. The foreign databases show that
    // neither a known version number nor a table called trainings is enough to be taken for a
    // history. Opening a FIFO can block until its other end is opened, so a store that tried it
    // might hang the test instead of failing it.
    const Row rows[] = {
        {"text, not a database", [](const std::string& p) { std::ofstream(p) << std::string(3000, 'x'); },
         Problem::NotDatabase},
        {"a damaged header",
         [](const std::string& p) {
             Exec(p, "CREATE TABLE t(x)");
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites 15 of the 16 bytes of the header string of a real database, with one
             // letter changed; the closing zero byte and the rest of the file stay valid.
             f.seekp(0);
             f << "SQLite formot 3";
         },
         Problem::NotDatabase},
        {"a newer schema", [](const std::string& p) { Exec(p, "CREATE TABLE trainings(id); PRAGMA user_version = 7"); },
         Problem::NewerSchema},
        {"somebody else's database", [](const std::string& p) { Exec(p, "CREATE TABLE notes(text)"); },
         Problem::NotDatabase},
        // Other programs number their schemas too.
        {"somebody else's database of version 2",
         [](const std::string& p) { Exec(p, "CREATE TABLE notes(text); PRAGMA user_version = 2"); },
         Problem::NotDatabase},
        {"somebody else's trainings of this version",
         [](const std::string& p) {
             Exec(p, "CREATE TABLE trainings(id); PRAGMA user_version = " + std::to_string(SchemaVersion));
         },
         Problem::NotDatabase},
        {"a FIFO where SQLite keeps its journal",
         [](const std::string& p) {
             { HistoryStore(p, HistoryStore::Access::Write); }
             // The history itself is a good one made just before, so the FIFO under the journal's
             // name is the only obstacle.
             ASSERT_EQ(mkfifo((p + "-journal").c_str(), 0600), 0);
         },
         Problem::Unreadable},
        {"a directory", [](const std::string& p) { std::filesystem::create_directory(p); }, Problem::Unreadable},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, Problem::Unreadable},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // remove_all because an earlier row may have left a directory here. The journal's name is
        // cleared too, or its FIFO would spoil the next row.
        std::filesystem::remove_all(path);
        std::filesystem::remove(path + "-journal");
        row.make(path);
        // Only a regular file is read: a directory has no content to compare, and reading a FIFO
        // would block.
        const std::string before = std::filesystem::is_regular_file(path) ? dir.Read(HistoryFileName) : "";
        for (const auto access : {HistoryStore::Access::Write, HistoryStore::Access::Read}) {
            try {
                HistoryStore store(path, access);
                // Reached only if the constructor let the file through; a problem reported as late
                // as the first write still counts as reported.
                store.Add(Training("Тюлимон", Keys({{"а", "а", 0}})));
                ADD_FAILURE() << "opened";
            } catch (const HistoryError& error) {
                EXPECT_EQ(error.What(), row.problem) << error.what();
            }
        }
        if (std::filesystem::is_regular_file(path)) {
            EXPECT_EQ(dir.Read(HistoryFileName), before);
        }
        // Asks for a regular file and not for mere existence, because one row puts a FIFO under
        // this very name.
        EXPECT_FALSE(std::filesystem::is_regular_file(path + "-journal"));
    }
}

TEST_F(HistoryStoreTest, ReadingAMissingHistoryCreatesNothing)
{
    try {
        // Reading reports Missing, whereas opening the same path for writing creates the history,
        // which the other tests use to start from nothing.
        HistoryStore store(path, HistoryStore::Access::Read);
        ADD_FAILURE() << "opened";
    } catch (const HistoryError& error) {
        EXPECT_EQ(error.What(), HistoryError::Problem::Missing);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(HistoryStoreTest, AWriteWaitsForAnotherTrainersLockAndGivesUpWithoutAHalfWrittenTraining)
{
    { HistoryStore(path, HistoryStore::Access::Write); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // Plays the other trainer: until the COMMIT this transaction keeps the store's connection from
    // writing.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Released within the busy timeout: the write goes in.
    std::thread release([other] {
        // Must stay well below BusyTimeoutMs, or the first half would fail for the wrong reason.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    // Opened while the lock may still be held, so the waiting can fall in the constructor as well
    // as in Add.
    HistoryStore store(path, HistoryStore::Access::Write);
    EXPECT_NO_THROW(store.Add(Training("Тюлимон", Keys({{"а", "а", 0}}))));
    // Joined before other is used again: the thread and the test must not run statements on that
    // connection at the same time.
    release.join();

    // Held past it: the write reports the lock and leaves nothing behind.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Replaces the store's own timeout, so the second half gives up after about 100 ms. The lock
    // is released only after Add has returned.
    sqlite3_busy_timeout(store.Handle(), 100);
    try {
        store.Add(Training("Тюлимон", Keys({{"о", "о", 0}})));
        ADD_FAILURE() << "written";
    } catch (const HistoryError& error) {
        EXPECT_EQ(error.What(), HistoryError::Problem::Locked);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // One training and one key, both from the first half: the refused write left neither its row
    // nor its keystroke.
    EXPECT_EQ(Query(path, "SELECT count(*) FROM trainings"), "1");
    EXPECT_EQ(Query(path, "SELECT count(*) FROM keystrokes"), "1");
}

// Enough rows per training that a kill has a fair chance of landing inside a write, and a fixed
// number by which a training can be recognised as whole.
constexpr int KeysPerTraining = 300;

// A child process that adds `count` trainings of KeysPerTraining keys (for
// ever when count is 0); exits 0 when all went in.
pid_t WriteInChild(const std::string& path, const char* user, int count)
{
    const pid_t pid = fork();
    // The parent leaves here. What follows runs in the child, which opens its own store because an
    // SQLite connection must not be carried across a fork.
    if (pid != 0)
        return pid;
    try {
        HistoryStore store(path, HistoryStore::Access::Write);
        std::vector<Keystroke> keys(KeysPerTraining, Keystroke{0xE0, 0xE0, 100, true});
        for (int i = 0; count == 0 || i < count; ++i)
            store.Add(Training(user, keys));
        // _exit and not a return: the child must not go on with the rest of the test or run the
        // exit handlers it inherited. The store's destructor is skipped as well, so the trainings
        // have to be committed by Add itself.
        _exit(0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", user, error.what());
        _exit(1);
    }
}

TEST_F(HistoryStoreTest, TwoTrainersWritingAtOnceBothGetEveryTrainingIn)
{
    // Neither child finds a file, so they also compete to create the history, not just to add to
    // it.
    const pid_t first = WriteInChild(path, "Первый", 40);
    const pid_t second = WriteInChild(path, "Второй", 40);
    for (const pid_t pid : {first, second}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child killed by a signal fails this too, since WIFEXITED is then false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Query(path, "SELECT user, count(*) FROM trainings GROUP BY user ORDER BY user"),
              "Второй|40; Первый|40");
    EXPECT_EQ(Query(path, "SELECT count(*) FROM keystrokes"), std::to_string(80 * KeysPerTraining));
}

TEST_F(HistoryStoreTest, AKillWhileWritingLeavesAValidHistoryOfWholeTrainings)
{
    const pid_t writer = WriteInChild(path, "Тюлимон", 0);
    // Until a few trainings are in, then in the middle of the next ones.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The existence check comes first, because Query opens without creating and would report a
        // missing file as a failure.
        if (std::filesystem::exists(path) && Query(path, "SELECT count(*) >= 5 FROM trainings") == "1")
            break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(7));
    kill(writer, SIGKILL);
    // Waits until the process is really gone, and with it its file locks, before the history is
    // opened again.
    waitpid(writer, nullptr, 0);

    // The journal left behind is rolled back by the next one to open the file.
    { HistoryStore store(path, HistoryStore::Access::Write); }
    EXPECT_EQ(Query(path, "PRAGMA integrity_check"), "ok");
    // The loop above saw five committed trainings, and a kill may not take back what was
    // committed.
    EXPECT_GE(std::stoi(Query(path, "SELECT count(*) FROM trainings")), 5);
    // Counts trainings whose number of keys is not 300; a single one cut off midway would make
    // this 1.
    EXPECT_EQ(Query(path, "SELECT count(*) FROM trainings WHERE (SELECT count(*) FROM keystrokes"
                          " WHERE training_id = trainings.id) <> " + std::to_string(KeysPerTraining)),
              "0");
}

// Two users; Тюлимон's trainings oldest first. The tallies look at the
// newest judgements only, and time only keys typed right after another key.
TEST_F(HistoryStoreTest, RecentKeyTalliesCountTheNewestJudgementsOfOneUser)
{
    HistoryStore store(path, HistoryStore::Access::Write);
    // The order of adding sets the age: this is the older of the user's two trainings, and its two
    // misses of а come into view only when the limit reaches back far enough.
    store.Add(Training("Тюлимон", Keys({{"а", "ы", 0}, {"а", "ы", 900}, {"о", "о", 700}})));
    store.Add(Training("Гость", Keys({{"а", "а", 0}, {"а", "а", 10}, {"а", "а", 10}, {"д", "д", 5}})));
    store.Add(Training("Тюлимон", Keys({{"а", "а", 0}, {"а", "а", 300}, {"о", "л", 100}, {"а", "а", 100},
                                        {"\b", "\b", 50}, {"а", "а", 200}})));

    const auto text = [](const std::vector<KeyTally>& tallies) {
        std::string out;
        for (const KeyTally& t : tallies)
            out += StoredChar(t.expected) + " " + std::to_string(t.asked) + "/" + std::to_string(t.missed) + " " +
                   std::to_string(t.medianCorrectMs) + " x" + std::to_string(t.timed) + "; ";
        return out;
    };
    // The newest four а are all right, timed 300, 100, 200 (the first key of
    // a training has no time); о was missed last, right once before.
    EXPECT_EQ(text(RecentKeyTallies(store, W("Тюлимон"), 4)), "\b 1/0 50 x1; а 4/0 200 x3; о 2/1 700 x1; ");
    // With a limit of 6 the two older а come in, both missed. The 900 ms of the second is not
    // timed, because only right keys give a time, so the median stays that of 300, 100 and 200.
    EXPECT_EQ(text(RecentKeyTallies(store, W("Тюлимон"), 6)), "\b 1/0 50 x1; а 6/2 200 x3; о 2/1 700 x1; ");
    // Even counts take the mean of the middle two.
    EXPECT_EQ(text(RecentKeyTallies(store, W("Тюлимон"), 2)), "\b 1/0 50 x1; а 2/0 150 x2; о 2/1 700 x1; ");
    // The limit may exceed what is stored: three а were asked, and the first of them has no time,
    // which leaves two.
    EXPECT_EQ(text(RecentKeyTallies(store, W("Гость"), 100)), "а 3/0 10 x2; д 1/0 5 x1; ");
    EXPECT_EQ(text(RecentKeyTallies(store, W("Никто"), 100)), "");
    EXPECT_EQ(text(RecentKeyTallies(store, W("Гость"), 100, "letters")), "а 3/0 10 x2; д 1/0 5 x1; ");
    // The records keep their default kind, which is stored as letters, so the filter on letters
    // changes nothing and the one on words finds no key.
    EXPECT_EQ(text(RecentKeyTallies(store, W("Гость"), 100, "words")), "") << "of one mode only";
}

}  // namespace
