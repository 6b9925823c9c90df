#include "core/history/history_store.h"

#include <sqlite3.h>

#include <iterator>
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
static_assert(std::size(Migrations) == SchemaVersion);

HistoryError::Problem ProblemOf(int code)
{
    using Problem = HistoryError::Problem;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Problem::Locked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA: return Problem::NotDatabase;
    case SQLITE_FULL: return Problem::Full;
    default: return Problem::Unreadable;
    }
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

bool IsRegularOrMissing(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

}  // namespace

HistoryStore::HistoryStore(const std::string& path, Access access)
{
    using Problem = HistoryError::Problem;
    if (access == Access::Read && !Exists(path))
        throw HistoryError(Problem::Missing, path + ": no such file");
    // A FIFO or a device would block the open or be clobbered by a journal.
    if (IsDirectory(path) || !IsRegularOrMissing(path))
        throw HistoryError(Problem::Unreadable, path + ": not a regular file");
    const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        const std::string detail = path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened));
        sqlite3_close(db);
        db = nullptr;
        throw HistoryError(ProblemOf(opened), detail);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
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
        if (access == Access::Write) {
            Migrate();
        } else if (found > 0 && found < SchemaVersion) {
            // An older history is brought up to date before it is read, as
            // the next training would do anyway.
            sqlite3_close(db);
            db = nullptr;
            Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr));
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, BusyTimeoutMs);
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
        sqlite3_close(db);
        db = nullptr;
        throw;
    }
}

HistoryStore::~HistoryStore() { sqlite3_close(db); }

void HistoryStore::Check(int resultCode) const
{
    if (resultCode == SQLITE_OK || resultCode == SQLITE_ROW || resultCode == SQLITE_DONE)
        return;
    throw HistoryError(ProblemOf(resultCode), sqlite3_errmsg(db));
}

// The statement is finalized on return, so it leaves no read open.
std::int64_t HistoryStore::StoredSchemaVersion() const
{
    Statement version(*this, "PRAGMA user_version");
    version.Step();
    return version.Int(0);
}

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
        for (auto step = found; step < SchemaVersion; ++step)
            Check(sqlite3_exec(db, Migrations[step], nullptr, nullptr, nullptr));
        if (found != SchemaVersion)
            Check(sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str(), nullptr,
                               nullptr, nullptr));
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::int64_t HistoryStore::Add(const TrainingRecord& training)
{
    const std::string user = cp1251::ToUtf8(training.user);
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
    try {
        Statement row(*this,
                      "INSERT INTO trainings(user, started_at, ended_at, seconds, typed, errors, speed, score,"
                      " level_start, level_end, mode, error_correction, end_reason, material, text_id,"
                      " test_seconds)"
                      " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        row.Bind(1, user)
            .Bind(2, training.startedAt)
            .Bind(3, training.endedAt)
            .Bind(4, training.seconds)
            .Bind(5, training.typed)
            .Bind(6, training.errors)
            .Bind(7, training.speed)
            .Bind(8, training.score)
            .Bind(9, training.levelStart)
            .Bind(10, training.levelEnd)
            .Bind(11, std::string(TrainingModeName(training.kind.mode)))
            .Bind(12, training.errorCorrection ? 1 : 0)
            .Bind(13, std::string(EndReasonName(training.reason)))
            .Bind(14, training.kind.material);
        if (training.kind.textId)
            row.Bind(15, *training.kind.textId);
        if (training.kind.testSeconds)
            row.Bind(16, *training.kind.testSeconds);
        row.Step();
        const std::int64_t id = sqlite3_last_insert_rowid(db);

        Statement key(*this, "INSERT INTO keystrokes(training_id, seq, expected, typed, ms, correct)"
                             " VALUES(?, ?, ?, ?, ?, ?)");
        Statement confusion(*this, "INSERT INTO confusions(user, expected, typed, times) VALUES(?, ?, ?, 1)"
                                   " ON CONFLICT(user, expected, typed) DO UPDATE SET times = times + 1");

        std::int64_t seq = 0;
        for (const Keystroke& stroke : training.keys) {
            key.Bind(1, id)
                .Bind(2, ++seq)
                .Bind(3, StoredChar(stroke.expected))
                .Bind(4, StoredChar(stroke.typed))
                .Bind(5, stroke.ms)
                .Bind(6, stroke.correct ? 1 : 0);
            key.Step();
            key.Reset();
            if (!stroke.correct) {
                confusion.Bind(1, user).Bind(2, StoredChar(stroke.expected)).Bind(3, StoredChar(stroke.typed));
                confusion.Step();
                confusion.Reset();
            }
        }
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
        return id;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Statement::Statement(const HistoryStore& store, const char* sql) : store(store)
{
    store.Check(sqlite3_prepare_v2(store.Handle(), sql, -1, &statement, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement); }

Statement& Statement::Bind(int index, std::int64_t value)
{
    store.Check(sqlite3_bind_int64(statement, index, value));
    return *this;
}

Statement& Statement::Bind(int index, const std::string& utf8)
{
    store.Check(sqlite3_bind_text(statement, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

bool Statement::Step()
{
    const int code = sqlite3_step(statement);
    store.Check(code);
    return code == SQLITE_ROW;
}

void Statement::Reset()
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(statement, column); }

long double Statement::Real(int column) const { return sqlite3_column_double(statement, column); }

std::string Statement::String(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement, column) == SQLITE_NULL; }

std::string StoredChar(unsigned char byte) { return cp1251::ToUtf8(std::string(1, static_cast<char>(byte))); }

unsigned char CharFromStored(const std::string& utf8)
{
    const Text text = cp1251::FromUtf8(utf8);
    return text.size() == 1 ? static_cast<unsigned char>(text[0]) : 0;
}

}  // namespace history
