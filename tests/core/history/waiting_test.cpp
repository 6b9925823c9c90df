// Trainings History.db cannot take when they end: they wait, beside it or in
// memory, and are written as soon as it takes them again; what the user is
// told meanwhile.
#include "core/history/file_state.h"
#include "core/history/history_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace history;
using namespace std::chrono_literals;

namespace {

constexpr uid_t Nobody = 65534;

TrainingRecord Training(const char* user, int minute, int keys = 50)
{
    TrainingRecord training;
    training.user = W(user);
    training.startedAt = "2026-12-22T10:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute) + ":00+03:00";
    training.endedAt = training.startedAt;
    training.seconds = 30;
    training.keys.assign(static_cast<std::size_t>(keys), Keystroke{0xE0, 0xE0, 100, true});
    training.typed = keys;
    return training;
}

std::string Query(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    sqlite3_busy_timeout(db, 5000);
    std::string out;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            out += (out.empty() ? "" : "; ") + std::string(text ? text : "NULL");
        }
    } else {
        out = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return out;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A history of 30 trainings of 300 keys: leaves of keystrokes well past the
// first pages.
void MakeGood(const std::string& path)
{
    HistoryStore store(path, HistoryStore::Access::Write);
    for (int i = 0; i < 30; ++i)
        store.Add(Training("Гость", i % 60, 300));
}

// 3000 bytes of 0xFF eight bytes into a leaf page of keystrokes, past its
// header: the file opens as before, but its pages no longer hold together.
void DamageKeystrokes(const std::string& path)
{
    const std::string page =
        Query(path, "SELECT min(pageno) FROM dbstat WHERE name = 'keystrokes' AND pagetype = 'leaf'");
    ASSERT_GT(std::atoi(page.c_str()), 1) << page;
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(std::atoi(page.c_str()) - 1) * 4096 + 8);
    file << std::string(3000, '\xFF');
}

// Another program holding History.db locked, in a process of its own, until
// Release.
class LockHolder {
public:
    explicit LockHolder(const std::string& path)
    {
        int locked[2];
        if (pipe(locked) != 0 || pipe(release) != 0)
            return;
        child = fork();
        if (child == 0) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            const bool held = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            char byte = held ? 1 : 0;
            (void)!write(locked[1], &byte, 1);
            close(release[1]);
            (void)!read(release[0], &byte, 1);  // returns when the test closes its end
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        close(locked[1]);
        close(release[0]);
        char byte = 0;
        held = read(locked[0], &byte, 1) == 1 && byte == 1;
        close(locked[0]);
    }
    ~LockHolder() { Release(); }
    void Release()
    {
        if (child <= 0)
            return;
        close(release[1]);
        waitpid(child, nullptr, 0);
        child = -1;
    }
    bool held = false;

private:
    pid_t child = -1;
    int release[2] = {-1, -1};
};

class WaitingTest : public ::testing::Test {
protected:
    WorkingDirectory dir;
    // Absolute: a write left behind a lock must not follow the test's
    // working directory elsewhere.
    const std::string path = dir.Path() + "/" + HistoryFileName;
    const std::string waitingPath = WaitingPathFor(path);

    std::string Stored() const { return Query(path, "SELECT started_at || ' ' || user FROM trainings WHERE user <> 'Гость' ORDER BY id"); }
    std::string Waiting() const { return Query(waitingPath, "SELECT count(*) FROM trainings"); }
};

struct Unusable {
    const char* name;
    std::function<void(const std::string& path)> make;
    HistoryError::Problem problem;
    const char* said;  // on standard error
};

void PrintTo(const Unusable& row, std::ostream* out) { *out << row.name; }

class UnusableHistoryTest : public WaitingTest, public ::testing::WithParamInterface<Unusable> {};

// The file is left exactly as it was and the training waits beside it; once
// the file is mended (here: a good one put in its place), the next start
// writes it.
TEST_P(UnusableHistoryTest, KeepsTheTrainingWaitingUntilTheFileIsMended)
{
    const Unusable& row = GetParam();
    row.make(path);
    if (HasFatalFailure())
        return;
    const std::string before = std::filesystem::is_regular_file(path) ? Bytes(path) : "";
    testing::internal::CaptureStderr();
    {
        HistoryWriter writer(path);
        writer.Submit(Training("Маша", 1));
        ASSERT_TRUE(writer.Flush(20s));
        ASSERT_TRUE(writer.LastError());
        EXPECT_EQ(writer.LastError()->What(), row.problem) << writer.LastError()->what();
        const HistoryWriter::State state = writer.CurrentState();
        EXPECT_EQ(state.waiting, 1);
        EXPECT_EQ(state.inMemoryOnly, 0);
        ASSERT_TRUE(state.problem);
        EXPECT_EQ(state.problem->What(), row.problem);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(row.said), std::string::npos) << said;
    EXPECT_NE(said.find("waits to be kept"), std::string::npos) << said;
    EXPECT_EQ(said.find("not kept"), std::string::npos) << said;
    if (!before.empty()) {
        EXPECT_EQ(Bytes(path), before);
    }
    EXPECT_EQ(Waiting(), "1");
    EXPECT_EQ(InspectHistory(path).waiting, 1);
    EXPECT_EQ(InspectHistory(path).problem->What(), row.problem);

    std::filesystem::remove_all(path);
    std::filesystem::remove(path + "-journal");
    MakeGood(path);
    {
        HistoryWriter writer(path);
        ASSERT_TRUE(writer.Flush(20s));
        writer.Submit(Training("Маша", 2));
        ASSERT_TRUE(writer.Flush(20s));
        EXPECT_EQ(writer.CurrentState().waiting, 0);
        EXPECT_FALSE(writer.CurrentState().problem);
    }
    EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша; 2026-12-22T10:02:00+03:00 Маша");
    EXPECT_FALSE(std::filesystem::exists(waitingPath));
}

const Unusable UnusableHistories[] = {
    {"DamagedPage",
     [](const std::string& path) {
         MakeGood(path);
         DamageKeystrokes(path);
         ASSERT_NE(Query(path, "PRAGMA integrity_check"), "ok");
     },
     HistoryError::Problem::Damaged, "it is damaged"},
    {"AnotherProgramsDatabaseOfVersion2",
     [](const std::string& path) {
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('купить хлеб'); PRAGMA user_version = 2",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     HistoryError::Problem::NotDatabase, "it is not a database, or another program's database"},
    {"NotADatabase", [](const std::string& path) { std::ofstream(path) << std::string(5000, 'x'); },
     HistoryError::Problem::NotDatabase, "it is not a database, or another program's database"},
    {"FifoAsItsJournal",
     [](const std::string& path) {
         MakeGood(path);
         ASSERT_EQ(mkfifo((path + "-journal").c_str(), 0600), 0);
     },
     HistoryError::Problem::Unreadable, "it cannot be opened"},
    {"NewerSchema",
     [](const std::string& path) {
         MakeGood(path);
         sqlite3* db = nullptr;
         sqlite3_open(path.c_str(), &db);
         sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     HistoryError::Problem::NewerSchema, "a newer trainer"},
};
INSTANTIATE_TEST_SUITE_P(Waiting, UnusableHistoryTest, ::testing::ValuesIn(UnusableHistories),
                         [](const auto& info) { return std::string(info.param.name); });

// Behind another program's lock a training waits, and goes in with the next
// one once the lock is gone; nothing ever says it was not kept.
TEST_F(WaitingTest, ATrainingBehindALockGoesInWithTheNextOne)
{
    MakeGood(path);
    LockHolder lock(path);
    ASSERT_TRUE(lock.held);
    testing::internal::CaptureStderr();
    {
        HistoryWriter writer(path, 300ms);
        std::vector<HistoryWriter::State> seen;
        std::mutex seenMutex;
        writer.OnStateChange([&](const HistoryWriter::State& state) {
            std::lock_guard guard(seenMutex);
            seen.push_back(state);
        });
        writer.Submit(Training("Маша", 1));
        ASSERT_TRUE(writer.Flush(20s));
        EXPECT_EQ(writer.CurrentState().waiting, 1);
        ASSERT_TRUE(writer.CurrentState().problem);
        EXPECT_EQ(writer.CurrentState().problem->What(), HistoryError::Problem::Locked);
        EXPECT_EQ(Text(WaitingNote(1, writer.CurrentState().problem)),
                  W("1 тренировка ждёт записи в History.db: файл занят другой программой"));

        lock.Release();
        writer.Submit(Training("Маша", 2));
        ASSERT_TRUE(writer.Flush(20s));
        EXPECT_EQ(writer.CurrentState().waiting, 0);
        EXPECT_FALSE(writer.CurrentState().problem);
        std::lock_guard guard(seenMutex);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().waiting, 0) << "the window hears that none wait any more";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша; 2026-12-22T10:02:00+03:00 Маша");
    EXPECT_EQ(said.find("not kept"), std::string::npos) << said;
    EXPECT_NE(said.find("another program keeps it locked"), std::string::npos) << said;
    EXPECT_NE(said.find("1 waiting training was kept"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(waitingPath));
}

// Leaving the program while a long lock holds: the trainings still being
// written and those queued behind them wait beside the file, and the next
// start writes each of them once.
TEST_F(WaitingTest, TrainingsLeftBehindALockAtTheEndAreWrittenAtTheNextStart)
{
    MakeGood(path);
    LockHolder lock(path);
    ASSERT_TRUE(lock.held);
    testing::internal::CaptureStderr();
    const auto leaving = std::chrono::steady_clock::now();
    {
        HistoryWriter writer(path, 20s);
        for (int minute = 1; minute <= 3; ++minute)
            writer.Submit(Training("Маша", minute));
    }
    const auto left = std::chrono::steady_clock::now() - leaving;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LT(left, HistoryWriter::ExitWait + HistoryWriter::WaitingFileWait + 2s) << "leaving stays bounded";
    EXPECT_EQ(Waiting(), "3");
    EXPECT_NE(said.find("3 trainings wait in"), std::string::npos) << said;
    EXPECT_EQ(said.find("not kept"), std::string::npos) << said;

    // The write left going on gets its training in once the lock goes (in
    // the trainer the process would have ended): the next start does not
    // write that one again.
    lock.Release();
    for (int i = 0; i < 500 && Stored().empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша");
    {
        HistoryWriter writer(path);
        EXPECT_TRUE(writer.Flush(20s));
    }
    EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша; 2026-12-22T10:02:00+03:00 Маша; "
                        "2026-12-22T10:03:00+03:00 Маша");
    EXPECT_EQ(Query(path, "SELECT count(*) FROM keystrokes WHERE training_id IN"
                          " (SELECT id FROM trainings WHERE user = 'Маша')"),
              "150");
    EXPECT_FALSE(std::filesystem::exists(waitingPath));
}

// A folder that may not be written takes no waiting file either: the
// training waits in memory, and says so, until the folder may be written.
TEST_F(WaitingTest, InAFolderThatMayNotBeWrittenATrainingWaitsInMemory)
{
    MakeGood(path);
    ASSERT_EQ(chown(dir.Path().c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0);
    // In a process of its own: root would write anywhere.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(10);
        int failures = 0;
        const auto expect = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failures;
            }
        };
        chmod(dir.Path().c_str(), 0555);
        {
            HistoryWriter writer(path);
            writer.Submit(Training("Маша", 1));
            writer.Flush(20s);
            const HistoryWriter::State state = writer.CurrentState();
            expect(state.waiting == 1 && state.inMemoryOnly == 1, "one training waits, in memory");
            expect(state.problem && state.problem->What() == HistoryError::Problem::ReadOnly, "the folder is named");
            expect(InspectHistory(path).problem->What() == HistoryError::Problem::ReadOnly, "the state says so");
            chmod(dir.Path().c_str(), 0755);
            writer.Submit(Training("Маша", 2));
            writer.Flush(20s);
            expect(writer.CurrentState().waiting == 0, "none waits once the folder may be written");
        }
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша; 2026-12-22T10:02:00+03:00 Маша");
}

TEST(WaitingNote, CountsTheTrainingsAndSaysWhy)
{
    const HistoryError full(HistoryError::Problem::Full, "History.db: database or disk is full");
    const struct {
        std::int64_t waiting;
        std::optional<HistoryError> problem;
        const char* note;
    } rows[] = {
        {0, full, ""},
        {1, std::nullopt, "1 тренировка ждёт записи в History.db"},
        {3, full, "3 тренировки ждут записи в History.db: на диске нет места"},
        {11, HistoryError(HistoryError::Problem::Damaged, ""), "11 тренировок ждут записи в History.db: файл повреждён"},
        {21, HistoryError(HistoryError::Problem::NotDatabase, ""),
         "21 тренировка ждёт записи в History.db: это не база данных или база другой программы"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(cp1251::ToUtf8(WaitingNote(row.waiting, row.problem)), row.note);
}

// What "Статистика" learns of the file before it reads it.
TEST_F(WaitingTest, InspectingTellsAGoodFileFromADamagedOneAndCountsTheWaiting)
{
    EXPECT_EQ(InspectHistory(path).problem->What(), HistoryError::Problem::Missing);
    MakeGood(path);
    HistoryFileState good = InspectHistory(path);
    EXPECT_FALSE(good.problem);
    EXPECT_TRUE(good.readable);
    EXPECT_EQ(good.waiting, 0);
    // Found good once, then damaged: the change of the file is seen.
    DamageKeystrokes(path);
    const HistoryFileState damaged = InspectHistory(path);
    ASSERT_TRUE(damaged.problem);
    EXPECT_EQ(damaged.problem->What(), HistoryError::Problem::Damaged);
    EXPECT_NE(std::string(damaged.problem->what()).find("page"), std::string::npos)
        << "the finding itself: " << damaged.problem->what();
    EXPECT_FALSE(damaged.readable);
    {
        HistoryStore waiting(waitingPath, HistoryStore::Access::Write);
        waiting.Add(Training("Маша", 1));
        waiting.Add(Training("Маша", 2));
    }
    EXPECT_EQ(InspectHistory(path).waiting, 2);
}

}  // namespace

namespace {

// The check the trainer starts with its first window: the answer is there
// for "Статистика" long before the first training ends, the file is not
// written by it, and a damaged one is not written afterwards either.
struct AheadRow {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool ofThePages;                          // the answer tells of the pages
    std::optional<HistoryError::Problem> problem;
    bool trainingGoesIn;
};

void PrintTo(const AheadRow& row, std::ostream* out) { *out << row.name; }

class CheckAheadTest : public WaitingTest, public ::testing::WithParamInterface<AheadRow> {};

TEST_P(CheckAheadTest, AnswersBeforeTheFirstWriteAndWritesNothing)
{
    const AheadRow& row = GetParam();
    row.make(path);
    if (HasFatalFailure())
        return;
    const bool existed = std::filesystem::exists(path);
    const std::string before = existed ? Bytes(path) : "";
    testing::internal::CaptureStderr();
    {
        HistoryWriter writer(path);
        writer.CheckAhead();
        const std::optional<PageCheck::Answer> answer = writer.Pages()->Wait(20s);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->OfThePages(), row.ofThePages);
        EXPECT_EQ(answer->problem ? std::optional(answer->problem->What()) : std::nullopt, row.problem);
        EXPECT_TRUE(writer.Flush(20s));
        EXPECT_EQ(std::filesystem::exists(path), existed) << "the check makes no file";
        if (existed) {
            EXPECT_EQ(Bytes(path), before) << "nor writes one";
        }
        EXPECT_EQ(writer.CurrentState().waiting, 0);
        EXPECT_FALSE(writer.CurrentState().problem) << "no training waits: the main window says nothing yet";

        writer.Submit(Training("Маша", 1));
        ASSERT_TRUE(writer.Flush(20s));
        EXPECT_EQ(writer.CurrentState().waiting, row.trainingGoesIn ? 0 : 1);
    }
    testing::internal::GetCapturedStderr();
    if (row.trainingGoesIn) {
        EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша");
    } else {
        EXPECT_EQ(Bytes(path), before);
    }
}

const AheadRow AheadRows[] = {
    {"NoFileYet", [](const std::string&) {}, true, std::nullopt, true},
    {"AGoodFile", [](const std::string& path) { MakeGood(path); }, true, std::nullopt, true},
    {"ADamagedPage",
     [](const std::string& path) {
         MakeGood(path);
         DamageKeystrokes(path);
     },
     true, HistoryError::Problem::Damaged, false},
    {"AnotherProgramsDatabase", [](const std::string& path) { std::ofstream(path) << std::string(5000, 'x'); }, false,
     HistoryError::Problem::NotDatabase, false},
};
INSTANTIATE_TEST_SUITE_P(Waiting, CheckAheadTest, ::testing::ValuesIn(AheadRows),
                         [](const auto& info) { return std::string(info.param.name); });

// Behind another program's lock the check ahead gives up at once, so that
// leaving the program never waits for it; the first write checks the file
// once the lock is gone, and its answer is one of the pages.
TEST_F(WaitingTest, BehindALockTheCheckAheadLeavesTheCheckToTheFirstWrite)
{
    MakeGood(path);
    LockHolder lock(path);
    ASSERT_TRUE(lock.held);
    testing::internal::CaptureStderr();
    {
        HistoryWriter writer(path, 20s);
        writer.CheckAhead();
        const std::optional<PageCheck::Answer> locked = writer.Pages()->Wait(20s);
        ASSERT_TRUE(locked);
        EXPECT_FALSE(locked->OfThePages());
        ASSERT_TRUE(locked->problem);
        EXPECT_EQ(locked->problem->What(), HistoryError::Problem::Locked);

        lock.Release();
        writer.Submit(Training("Маша", 1));
        ASSERT_TRUE(writer.Flush(20s));
        const std::optional<PageCheck::Answer> checked = writer.Pages()->Wait(0ms);
        ASSERT_TRUE(checked);
        EXPECT_TRUE(checked->OfThePages());
        EXPECT_FALSE(checked->problem);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша");
}

// Trainings an earlier run left waiting are written as the writer starts:
// a Flush right away waits for them (the weak letters and "Статистика" read
// after one).
TEST_F(WaitingTest, AFlushAtTheStartWaitsForTheTrainingsLeftWaiting)
{
    MakeGood(path);
    { HistoryStore(waitingPath, HistoryStore::Access::Write).Add(Training("Маша", 1)); }
    testing::internal::CaptureStderr();
    {
        HistoryWriter writer(path);
        ASSERT_TRUE(writer.Flush(20s));
        EXPECT_EQ(Stored(), "2026-12-22T10:01:00+03:00 Маша");
    }
    testing::internal::GetCapturedStderr();
}

// An answer of the pages stands; one that says nothing of them (a lock met
// later, when the file is opened again) does not replace it, and a writer
// gone without an answer leaves no one waiting.
TEST(PageCheckTest, KeepsWhatThePagesSaidAndWakesWhoWaitsWhenTheWriterGoes)
{
    PageCheck check;
    EXPECT_FALSE(check.Wait(0ms));
    check.Give({HistoryError(HistoryError::Problem::Damaged, "damaged")});
    check.Give({HistoryError(HistoryError::Problem::Locked, "locked")});
    ASSERT_TRUE(check.Wait(0ms));
    EXPECT_EQ(check.Wait(0ms)->problem->What(), HistoryError::Problem::Damaged);
    check.Give({});
    EXPECT_FALSE(check.Wait(0ms)->problem) << "mended, and read whole again";

    PageCheck none;
    std::optional<std::optional<PageCheck::Answer>> heard;
    std::thread waiter([&] { heard = none.Wait(60s); });
    none.Close();
    waiter.join();
    ASSERT_TRUE(heard);
    EXPECT_FALSE(*heard);
}

}  // namespace
