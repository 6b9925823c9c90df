/*
 * Keeps trainings, their keystrokes and the counts of confused keys in an SQLite file. Opening a
 * store checks the file, tells a foreign or newer database from the trainer's own and brings an
 * older schema up to date; after that Add, Trainings and Remove work on the one connection. SQL
 * with parameters or results goes through Statement, which reports failures through
 * HistoryStore::Check, where SQLite codes become HistoryError. Changes run in a transaction that
 * is rolled back on any exception. Text is UTF-8 in the file and Windows-1251 in the program,
 * converted on the way in and out.
 */
#include "core/history/history_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <unistd.h>
#include <sys/stat.h>

namespace history {

namespace {

// Step i brings the schema from version i to version i + 1.
const char* const Migrations[] = {
    R"sql(
    CREATE TABLE trainings(
        id INTEGER PRIMARY KEY,
        user TEXT NOT NULL,
        started_at TEXT NOT NULL,
        ended_at TEXT NOT NULL,
        seconds INTEGER NOT NULL,
        typed INTEGER NOT NULL,
        errors INTEGER NOT NULL,
        speed INTEGER NOT NULL,
        score INTEGER NOT NULL,
        level_start INTEGER NOT NULL,
        level_end INTEGER NOT NULL,
        mode TEXT NOT NULL,
        error_correction INTEGER NOT NULL,
        end_reason TEXT NOT NULL);
    CREATE INDEX trainings_by_user ON trainings(user, started_at);
    CREATE TABLE keystrokes(
        training_id INTEGER NOT NULL REFERENCES trainings(id),
        seq INTEGER NOT NULL,
        expected TEXT NOT NULL,
        typed TEXT NOT NULL,
        ms INTEGER NOT NULL,
        correct INTEGER NOT NULL);
    CREATE INDEX keystrokes_by_training ON keystrokes(training_id, seq);
    -- The latest judgements of one character without reading the others.
    CREATE INDEX keystrokes_by_expected ON keystrokes(expected, training_id, seq, correct, ms);
    -- The confusions: the few wrong keys without the many right ones.
    CREATE INDEX keystrokes_missed ON keystrokes(training_id, expected, typed) WHERE correct = 0;
    )sql",
    // Counting the confusions from the keys took a quarter of a second with
    // years of data: they are counted as the trainings are written instead.
    R"sql(
    CREATE TABLE confusions(
        user TEXT NOT NULL,
        expected TEXT NOT NULL,
        typed TEXT NOT NULL,
        times INTEGER NOT NULL,
        PRIMARY KEY(user, expected, typed)) WITHOUT ROWID;
    INSERT INTO confusions(user, expected, typed, times)
        SELECT t.user, k.expected, k.typed, count(*) FROM trainings AS t
        JOIN keystrokes AS k ON k.training_id = t.id AND k.correct = 0
        GROUP BY t.user, k.expected, k.typed;
    DROP INDEX keystrokes_missed;
    )sql",
    // What a training was made of besides the letters, the learner's texts
    // and per-user settings. Older rows are level-course trainings with no
    // option on, which the defaults say.
    R"sql(
    ALTER TABLE trainings ADD COLUMN material INTEGER NOT NULL DEFAULT 0;
    ALTER TABLE trainings ADD COLUMN text_id INTEGER NULL REFERENCES texts(id);
    ALTER TABLE trainings ADD COLUMN test_seconds INTEGER NULL;
    CREATE TABLE texts(
        id INTEGER PRIMARY KEY,
        user TEXT NOT NULL,
        title TEXT NOT NULL,
        sha256 TEXT NOT NULL,
        length INTEGER NOT NULL,
        position INTEGER NOT NULL DEFAULT 0,
        opened_at TEXT NOT NULL,
        UNIQUE(user, sha256));
    CREATE TABLE user_settings(
        user TEXT NOT NULL,
        key TEXT NOT NULL,
        value TEXT NOT NULL,
        PRIMARY KEY(user, key)) WITHOUT ROWID;
    )sql",
};
// A step's index is the version it starts from, so a new step and a raised SchemaVersion must come
// together.
static_assert(std::size(Migrations) == SchemaVersion);

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, gives 517 &
// 0xff = 5, SQLITE_BUSY, and so Locked. Codes not listed, an interrupted statement among them,
// become Unreadable.
HistoryError::Problem ProblemOf(int code)
{
    using Problem = HistoryError::Problem;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Problem::Locked;
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return Problem::NotDatabase;
    case SQLITE_CORRUPT: return Problem::Damaged;
    case SQLITE_SCHEMA: return Problem::NotDatabase;
    case SQLITE_FULL: return Problem::Full;
    case SQLITE_READONLY: return Problem::ReadOnly;
    default: return Problem::Unreadable;
    }
}

// The folder part of a path: "data/History.db" gives "data", "/History.db" gives "/", and a bare
// "History.db" gives "." for the current folder.
std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The tables each schema version has: a database of that version without
// them is another program's.
bool HasTablesOf(const std::vector<std::string>& tables, std::int64_t version)
{
    // The conditions add up: version 1 needs two tables, version 2 three and version 3 all five.
    // Further tables do no harm. A new migration that creates tables needs its own condition here.
    const auto has = [&](const char* name) { return std::find(tables.begin(), tables.end(), name) != tables.end(); };
    if (version >= 1 && !(has("trainings") && has("keystrokes")))
        return false;
    if (version >= 2 && !has("confusions"))
        return false;
    if (version >= 3 && !(has("texts") && has("user_settings")))
        return false;
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// stat follows symbolic links, so a link to a regular file passes. A path that cannot be examined
// counts as missing.
bool IsRegularOrMissing(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// A training's own columns, ?1 to ?6 of both the look for the same
// training and its insertion: who, when it started and ended, how long, how
// many keys, how many errors.
Statement& BindTrainingColumns(Statement& statement, const std::string& user, const TrainingRecord& training)
{
    // The statement is returned so that the caller can chain its own parameters on from ?7.
    return statement.Bind(1, user)
        .Bind(2, training.startedAt)
        .Bind(3, training.endedAt)
        .Bind(4, training.seconds)
        .Bind(5, training.typed)
        .Bind(6, training.errors);
}

}  // namespace

std::string WaitingPathFor(const std::string& historyPath)
{
    // "History.db" becomes "History-waiting.db"; a name without the ending just gets the suffix,
    // so "History" gives the same.
    const std::string base = historyPath.ends_with(".db") ? historyPath.substr(0, historyPath.size() - 3) : historyPath;
    return base + "-waiting.db";
}

// What happens depends on the stored version. At 3 the file is used as it is; at 1 or 2 its pages
// are checked and it is migrated, even for reading; at 0 a writer creates the tables if the file
// is empty, while a reader gets Missing or NotDatabase; above 3 it is refused.
HistoryStore::HistoryStore(const std::string& path, Access access, std::chrono::milliseconds busyTimeout,
                           CutShort cutShort)
    : path(path), cutShort(std::move(cutShort))
{
    using Problem = HistoryError::Problem;
    if (access == Access::Read && !Exists(path))
        throw HistoryError(Problem::Missing, path + ": no such file");
    // A FIFO or a device would block the open or be clobbered by a journal.
    if (IsDirectory(path) || !IsRegularOrMissing(path))
        throw HistoryError(Problem::Unreadable, path + ": not a regular file");
    CheckCompanions();
    // Only a writer may create the file.
    const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not run
    // statements on one store at once.
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open can still hand back a handle that holds the message, so the text is copied
        // before the handle is closed. The destructor does not run for a constructor that throws.
        const std::string detail = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        sqlite3_close(db);
        db = nullptr;
        throw HistoryError(ProblemOf(opened), detail);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
    // Set up before the first statement, so that the page check below can already be cut short.
    Opened();
    try {
        // Reading the version reads the header: this is where a file that is
        // not a database shows itself.
        // Finalized before any transaction: a read left open would make the
        // lock upgrade fail at once rather than wait.
        const std::int64_t found = StoredSchemaVersion();
        if (found > SchemaVersion)
            throw HistoryError(Problem::NewerSchema, path + ": schema version " + std::to_string(found) +
                                                         ", this trainer knows up to " +
                                                         std::to_string(SchemaVersion));
        VerifyTables(found);
        // Bringing an older file up to date writes it, which a damaged file
        // must never be.
        if (found > 0 && found < SchemaVersion)
            CheckIntegrity();
        if (access == Access::Write) {
            // Runs for a current file too, where it changes nothing but takes the write lock for a
            // moment: another writer can make the opening wait, or fail as Locked.
            Migrate();
        } else if (found > 0 && found < SchemaVersion) {
            // An older history is brought up to date before it is read, as
            // the next training would do anyway.
            Close();
            Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, static_cast<int>(busyTimeout.count()));
            // The progress handler belongs to a connection, and Close withdrew the old handle from
            // the other thread, so both are set again for the new one.
            Opened();
            Migrate();
        } else if (found == 0) {
            // A new, empty file holds nothing yet; any other database there
            // is somebody else's.
            Statement objects(*this, "SELECT count(*) FROM sqlite_schema");
            objects.Step();
            if (objects.Int(0) == 0)
                throw HistoryError(Problem::Missing, path + ": no trainings yet");
            throw HistoryError(Problem::NotDatabase, path + ": a database, but not the trainer's history");
        }
    } catch (...) {
        // The destructor will not run after a throw from here, so the connection is closed by
        // hand.
        Close();
        throw;
    }
}

HistoryStore::~HistoryStore() { Close(); }

// May be called twice: sqlite3_close takes a null handle without effect. It refuses to close while
// a statement is not finalized, so every Statement must end before its store does.
void HistoryStore::Close()
{
    // The handle is withdrawn before it is freed, or the other thread could interrupt a connection
    // that no longer exists.
    if (cutShort.connection)
        cutShort.connection(nullptr);
    sqlite3_close(db);
    db = nullptr;
}

// SQLite asks the flag at every hundred steps of a statement, on the
// store's own thread; the check of the pages is one step, which the other
// thread's sqlite3_interrupt cuts short.
void HistoryStore::Opened()
{
    // Without a flag nothing is set up, not even the callback for the connection.
    if (!cutShort.flag)
        return;
    // A result other than 0 makes SQLite stop the statement with SQLITE_INTERRUPT, which Check
    // throws as Unreadable. SQLite keeps the bare pointer, so the flag must live as long as the
    // handler is set.
    sqlite3_progress_handler(
        db, 100, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(cutShort.flag));
    if (cutShort.connection)
        cutShort.connection(db);
}

// Takes back what Opened set up, for work that has to run to its end. As cutShort is emptied, a
// later Close does not call the callback again.
void HistoryStore::CannotBeCutShort()
{
    if (cutShort.connection)
        cutShort.connection(nullptr);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    cutShort = {};
}

// Passes the three codes that mean success and throws for the rest. The message is that of the
// connection's latest call, so a result must be checked before anything else is run on it.
void HistoryStore::Check(int resultCode) const
{
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE)
        return;
    HistoryError::Problem problem = ProblemOf(resultCode);
    // A journal SQLite may not create beside the file is a folder that may
    // not be written.
    if (problem == HistoryError::Problem::Unreadable && (resultCode & 0xff) == SQLITE_CANTOPEN && Exists(path) &&
        ::access(FolderOf(path).c_str(), W_OK) != 0)
        problem = HistoryError::Problem::ReadOnly;
    throw HistoryError(problem, path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode)));
}

// SQLite opens the files it keeps beside the database by name: a FIFO there
// would block it for good, a directory fail every write.
void HistoryStore::CheckCompanions() const
{
    // Also called by Add, since such a file may appear after the store was opened.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string companion = path + suffix;
        if (Exists(companion) && !IsRegularOrMissing(companion))
            throw HistoryError(HistoryError::Problem::Unreadable, companion + ": not a regular file");
    }
}

// Guards against a foreign database that happens to use the same version number: with user_version
// 2 but no confusions table it is refused before anything is written.
void HistoryStore::VerifyTables(std::int64_t version) const
{
    if (version == 0)
        return;  // a new file, or somebody else's: told apart below
    std::vector<std::string> tables;
    Statement query(*this, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    while (query.Step())
        tables.push_back(query.String(0));
    if (!HasTablesOf(tables, version))
        throw HistoryError(HistoryError::Problem::NotDatabase,
                           path + ": a database of version " + std::to_string(version) +
                               ", but not the trainer's history");
}

void HistoryStore::CheckIntegrity() const
{
    Statement check(*this, "PRAGMA quick_check");
    std::string first;
    // The first finding that says what is wrong, past the heading of the
    // database it is about.
    while (check.Step()) {
        first = check.String(0);
        if (!first.starts_with("*** in database"))
            break;
    }
    // A good file yields the single row "ok"; anything else, no row at all included, counts as
    // damage.
    if (first != "ok")
        throw HistoryError(HistoryError::Problem::Damaged, path + ": damaged: " + first);
}

// The statement is finalized on return, so it leaves no read open.
std::int64_t HistoryStore::StoredSchemaVersion() const
{
    // SQLite gives 0 for a database that never set it, an empty file included; that is why 0 alone
    // does not tell a new file from a foreign one.
    Statement version(*this, "PRAGMA user_version");
    version.Step();
    return version.Int(0);
}

// Runs the missing steps in one transaction. Tables and user_version are both covered by it, so a
// failure halfway leaves the file at its old version with its old tables.
void HistoryStore::Migrate()
{
    // IMMEDIATE: two trainers starting at once must not both create the tables.
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    try {
        // Read again under the lock: another trainer may have upgraded it meanwhile.
        const std::int64_t found = StoredSchemaVersion();
        if (found > SchemaVersion)
            throw HistoryError(HistoryError::Problem::NewerSchema,
                               "schema version " + std::to_string(found));
        if (found == 0) {
            // A version of 0 is a new, empty file; any other database there
            // is somebody else's and is left alone.
            Statement objects(*this, "SELECT count(*) FROM sqlite_schema");
            objects.Step();
            if (objects.Int(0) != 0)
                throw HistoryError(HistoryError::Problem::NotDatabase, "a database, but not the trainer's history");
        }
        VerifyTables(found);
        // From version 1 this runs steps 1 and 2; from version 3 it runs none.
        for (auto step = found; step < SchemaVersion; ++step)
            Check(sqlite3_exec(db, Migrations[step], nullptr, nullptr, nullptr));
        if (found != SchemaVersion)
            Check(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str(), nullptr,
                               nullptr, nullptr));
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    } catch (...) {
        // The result is ignored: SQLite may have rolled back by itself already, and the first
        // error is the one to report.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Writes the training, its keys and its confusions together or not at all, and returns the id of
// the row. With Duplicates::Skip a training already stored is not written again and its existing
// id is returned.
std::int64_t HistoryStore::Add(const TrainingRecord& training, Duplicates duplicates)
{
    const std::string user = cp1251::ToUtf8(training.user);
    CheckCompanions();
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    try {
        if (duplicates == Duplicates::Skip) {
            // The keys are compared by number only, not one by one: the same times and totals with
            // 300 keys instead of 299 make another training.
            Statement same(*this, "SELECT id FROM trainings WHERE user = ? AND started_at = ? AND ended_at = ?"
                                  " AND seconds = ? AND typed = ? AND errors = ?"
                                  " AND (SELECT count(*) FROM keystrokes WHERE training_id = id) = ?");
            BindTrainingColumns(same, user, training).Bind(7, static_cast<std::int64_t>(training.keys.size()));
            if (same.Step()) {
                const std::int64_t id = same.Int(0);
                // Nothing was written; the commit only gives up the write lock.
                Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
                return id;
            }
        }
        Statement row(*this,
                      "INSERT INTO trainings(user, started_at, ended_at, seconds, typed, errors, speed, score,"
                      " level_start, level_end, mode, error_correction, end_reason, material, text_id,"
                      " test_seconds)"
                      " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        BindTrainingColumns(row, user, training)
            .Bind(7, training.speed)
            .Bind(8, training.score)
            .Bind(9, training.levelStart)
            .Bind(10, training.levelEnd)
            .Bind(11, std::string(TrainingModeName(training.kind.mode)))
            .Bind(12, training.errorCorrection ? 1 : 0)
            .Bind(13, std::string(EndReasonName(training.reason)))
            .Bind(14, training.kind.material);
        // A parameter never bound is stored as NULL, which Trainings reads back as an absent
        // value.
        if (training.kind.textId)
            row.Bind(15, *training.kind.textId);
        if (training.kind.testSeconds)
            row.Bind(16, *training.kind.testSeconds);
        row.Step();
        // Must be read before the keys go in, because each row inserted into keystrokes changes
        // the last rowid.
        const std::int64_t id = sqlite3_last_insert_rowid(db);

        // Both statements are prepared once and run again for each key, which spares parsing the
        // SQL thousands of times in a long training.
        Statement key(*this, "INSERT INTO keystrokes(training_id, seq, expected, typed, ms, correct)"
                             " VALUES(?, ?, ?, ?, ?, ?)");
        Statement confusion(*this, "INSERT INTO confusions(user, expected, typed, times) VALUES(?, ?, ?, 1)"
                                   " ON CONFLICT(user, expected, typed) DO UPDATE SET times = times + 1");

        // Numbered from 1 in the order typed; Trainings sorts by it to restore that order.
        std::int64_t seq = 0;
        for (const Keystroke& stroke : training.keys) {
            key.Bind(1, id)
                .Bind(2, ++seq)
                .Bind(3, StoredChar(stroke.expected))
                .Bind(4, StoredChar(stroke.typed))
                .Bind(5, stroke.ms)
                .Bind(6, stroke.correct ? 1 : 0);
            key.Step();
            // SQLite refuses to bind to a statement that has been stepped and not reset. Reset
            // clears the values as well, so all six are bound in each round.
            key.Reset();
            // The first miss of a pair inserts a row with 1 and later ones add to it: the same
            // wrong key three times gives 3, across trainings too.
            if (!stroke.correct) {
                confusion.Bind(1, user).Bind(2, StoredChar(stroke.expected)).Bind(3, StoredChar(stroke.typed));
                confusion.Step();
                confusion.Reset();
            }
        }
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        return id;
    } catch (...) {
        // The statements above are finalized by the unwinding before this runs, so none is still
        // open at the rollback.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Loads every training with all its keys into memory, in order of id. The outer query stays open
// through the loop and holds one read transaction, so the keys belong to the same state of the
// file as the rows.
std::vector<HistoryStore::Stored> HistoryStore::Trainings() const
{
    std::vector<Stored> stored;
    Statement rows(*this, "SELECT id, user, started_at, ended_at, seconds, typed, errors, speed, score, level_start,"
                          " level_end, mode, error_correction, end_reason, material, text_id, test_seconds"
                          " FROM trainings ORDER BY id");
    Statement keys(*this, "SELECT expected, typed, ms, correct FROM keystrokes WHERE training_id = ? ORDER BY seq");
    while (rows.Step()) {
        Stored entry;
        entry.id = rows.Int(0);
        TrainingRecord& training = entry.training;
        training.user = cp1251::FromUtf8(rows.String(1));
        training.startedAt = rows.String(2);
        training.endedAt = rows.String(3);
        training.seconds = static_cast<std::int32_t>(rows.Int(4));
        training.typed = static_cast<std::int32_t>(rows.Int(5));
        training.errors = static_cast<std::int32_t>(rows.Int(6));
        training.speed = rows.Int(7);
        training.score = rows.Int(8);
        training.levelStart = static_cast<std::int32_t>(rows.Int(9));
        training.levelEnd = static_cast<std::int32_t>(rows.Int(10));
        // A mode name this program does not know is read as Letters rather than failing the whole
        // list.
        training.kind.mode = TrainingModeFromName(rows.String(11)).value_or(TrainingMode::Letters);
        training.errorCorrection = rows.Int(12) != 0;
        // The name is matched against each reason in the list. One that matches none leaves the
        // record's default, so a new reason has to be added here as well.
        for (const EndReason reason : {EndReason::Errors, EndReason::NewTraining, EndReason::Level,
                                       EndReason::FrequentSwitch, EndReason::Exit, EndReason::TextEnd,
                                       EndReason::TimeUp})
            if (rows.String(13) == EndReasonName(reason))
                training.reason = reason;
        // Rows written before this column existed hold its default, 0.
        training.kind.material = static_cast<Material>(rows.Int(14));
        // Int gives 0 for NULL, so the test is needed to tell no text from a number.
        if (!rows.IsNull(15))
            training.kind.textId = rows.Int(15);
        if (!rows.IsNull(16))
            training.kind.testSeconds = static_cast<std::int32_t>(rows.Int(16));
        keys.Bind(1, entry.id);
        while (keys.Step())
            training.keys.push_back({CharFromStored(keys.String(0)), CharFromStored(keys.String(1)),
                                     static_cast<std::int32_t>(keys.Int(2)), keys.Int(3) != 0});
        // Needed before the next training's id can be bound.
        keys.Reset();
        stored.push_back(std::move(entry));
    }
    return stored;
}

// The keys go first because they refer to the training's row; the other order would fail wherever
// foreign keys are enforced. An unknown id deletes nothing and is not reported.
void HistoryStore::Remove(std::int64_t trainingId)
{
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    try {
        Statement keys(*this, "DELETE FROM keystrokes WHERE training_id = ?");
        keys.Bind(1, trainingId).Step();
        Statement row(*this, "DELETE FROM trainings WHERE id = ?");
        row.Bind(1, trainingId).Step();
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Only the first statement in the text is compiled, so scripts go through sqlite3_exec instead.
// The store is held by reference and must outlive the statement. If preparing fails, SQLite leaves
// a null handle and there is nothing to free.
Statement::Statement(const HistoryStore& store, const char* sql) : store(store)
{
    store.Check(sqlite3_prepare_v2(store.Handle(), sql, -1, &statement, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement); }

// Parameters count from 1, while the columns read below count from 0.
Statement& Statement::Bind(int index, std::int64_t value)
{
    store.Check(sqlite3_bind_int64(statement, index, value));
    return *this;
}

Statement& Statement::Bind(int index, const std::string& utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary such as the result of
    // StoredChar may be passed.
    store.Check(sqlite3_bind_text(statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

// True while there is a row to read, false at the end. An INSERT or DELETE gives false on success
// and throws on failure, which is why callers there ignore the result.
bool Statement::Step()
{
    const int code = sqlite3_step(statement);
    store.Check(code);
    return code == SQLITE_ROW;
}

void Statement::Reset()
{
    // sqlite3_reset repeats the error of the last step, which Step has already thrown, so its
    // result is not checked.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

// NULL comes out as 0; ask IsNull first where the difference matters.
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement, column); }

long double Statement::Real(int column) const { return sqlite3_column_double(statement, column); }

std::string Statement::String(int column) const
{
    // The text is fetched before its length, as fetching may convert the value and change its
    // size. The pointer lasts only until the next step or reset, hence the copy; NULL gives an
    // empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

// To be asked before the column is read: a read may convert the value, after which its type is
// undefined.
bool Statement::IsNull(int column) const { return sqlite3_column_type(statement, column) == SQLITE_NULL; }

// One Windows-1251 byte as UTF-8 text, which may take several bytes: 0xE0, "а", is stored as D0
// B0.
std::string StoredChar(unsigned char byte) { return cp1251::ToUtf8(std::string(1, static_cast<char>(byte))); }

// The way back from StoredChar: D0 B0 gives 0xE0 again. Text that is empty or longer than one
// character gives 0.
unsigned char CharFromStored(const std::string& utf8)
{
    const Text text = cp1251::FromUtf8(utf8);
    return text.size() == 1 ? static_cast<unsigned char>(text[0]) : 0;
}

}  // namespace history
