// Every training kept: History.db, an SQLite database beside Records.dat.
//
// Others read this file too (teachers, scripts), so the tables `trainings`
// and `keystrokes` and their columns are a contract: add, never rename.
// `confusions` counts the wrong keys per user as they are written; `texts`
// holds the learner's texts with how far each user got, `user_settings`
// small per-user values (a daily goal).
// The schema version lives in PRAGMA user_version; a file of a newer
// version, or one that is not a database, is never written to.
#pragma once

#include "core/history/training_kind.h"
#include "core/text/text.h"
#include "core/training/trainer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace history {

constexpr const char* HistoryFileName = "History.db";
// The schema this build writes and understands.
constexpr int SchemaVersion = 3;
// How long a write waits for another trainer holding the lock.
constexpr int BusyTimeoutMs = 5000;

// Trainings that History.db could not take yet wait here, beside it, in a
// database of the same schema, and are written as soon as it can take them.
std::string WaitingPathFor(const std::string& historyPath);

using ::EndReason;
using ::EndReasonName;

// One judged key. Bytes are Windows-1251; Backspace is 8.
struct Keystroke {
    unsigned char expected = 0;
    unsigned char typed = 0;
    std::int32_t ms = 0;  // since the previous judged key, 0 for the first
    bool correct = false;
};

struct TrainingRecord {
    Text user;                  // Windows-1251, stored as UTF-8
    std::string startedAt;      // ISO 8601 local time with offset
    std::string endedAt;
    std::int32_t seconds = 0;   // ElapsedSeconds
    std::int32_t typed = 0;     // TypedCount
    std::int32_t errors = 0;    // ErrorCount
    std::int64_t speed = 0;     // as the record table computes them, 0 when seconds is 0
    std::int64_t score = 0;
    std::int32_t levelStart = 1;
    std::int32_t levelEnd = 1;
    TrainingKind kind;          // mode, material, text and test length
    bool errorCorrection = false;
    EndReason reason = EndReason::Exit;
    std::vector<Keystroke> keys;
};

// Why the history cannot be used.
class HistoryError : public std::runtime_error {
public:
    enum class Problem {
        Missing,      // no History.db yet (only when opened for reading)
        NotDatabase,  // not an SQLite database, or another program's database
        Damaged,      // the trainer's history, but its pages do not hold together
        Unreadable,   // permissions, a directory, a FIFO, an I/O error
        ReadOnly,     // may be read but not written (the file or its folder)
        NewerSchema,  // written by a newer trainer
        Locked,       // another trainer held it longer than the busy timeout
        Full,         // the disk is full
    };
    HistoryError(Problem problem, const std::string& detail) : std::runtime_error(detail), problem(problem) {}
    Problem What() const { return problem; }

private:
    Problem problem;
};

// Once the flag is set, the statement a store is running, or its next,
// ends with an error (Unreadable), its opening's too. The check of the pages
// is one long step that SQLite lets only sqlite3_interrupt cut short:
// `connection` is told the connection once it is open and nothing once it is
// closed (or no longer to be cut short), so that the other thread may call
// it in between, under a lock of its own.
struct CutShort {
    const std::atomic<bool>* flag = nullptr;
    std::function<void(sqlite3* open)> connection;
};

class HistoryStore {
public:
    enum class Access { Read, Write };

    // Read: the file must exist; nothing is created or changed.
    // Write: creates the file or brings an older schema up to date.
    // Throws HistoryError. With `cutShort`, what the store does may be cut
    // short from another thread until CannotBeCutShort.
    HistoryStore(const std::string& path, Access access,
                 std::chrono::milliseconds busyTimeout = std::chrono::milliseconds(BusyTimeoutMs),
                 CutShort cutShort = {});
    void CannotBeCutShort();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The training and its keystrokes, in one transaction; returns its id.
    // With Duplicates::Skip a training already stored (the same user, times,
    // counts and number of keys) is not stored again: its id is returned.
    // Throws HistoryError and leaves the file as it was.
    enum class Duplicates { Keep, Skip };
    std::int64_t Add(const TrainingRecord& training, Duplicates duplicates = Duplicates::Keep);

    // Reads every page of the file (PRAGMA quick_check); throws a Damaged
    // HistoryError when they do not hold together.
    void CheckIntegrity() const;

    // Every training stored, with its keys, oldest first; and the removal of one.
    struct Stored {
        std::int64_t id = 0;
        TrainingRecord training;
    };
    std::vector<Stored> Trainings() const;
    void Remove(std::int64_t trainingId);

    sqlite3* Handle() const { return db; }
    // Throws HistoryError for a result code that is not a success.
    void Check(int resultCode) const;

private:
    std::int64_t StoredSchemaVersion() const;
    void VerifyTables(std::int64_t version) const;
    void Migrate();
    void CheckCompanions() const;

    void Opened();
    void Close();

    std::string path;
    CutShort cutShort;

    sqlite3* db = nullptr;
};

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(const HistoryStore& store, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, const std::string& utf8);
    // True while there is a row.
    bool Step();
    void Reset();
    std::int64_t Int(int column) const;
    long double Real(int column) const;
    std::string String(int column) const;
    bool IsNull(int column) const;

private:
    const HistoryStore& store;
    sqlite3_stmt* statement = nullptr;
};

// A character of a keystroke as stored: UTF-8, Backspace as "\b".
std::string StoredChar(unsigned char byte);
// Back to the Windows-1251 byte; 0 when it is not one character.
unsigned char CharFromStored(const std::string& utf8);

}  // namespace history
