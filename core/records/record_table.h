// The ten best results, best first, and their file Records.dat: four lines
// per entry (name, score, characters, speed), 40 lines ended by CR LF.
#pragma once

#include "core/text/text.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRecord {
    Text Name;
    std::int32_t Score = 0;
    std::int32_t Characters = 0;
    std::int32_t Speed = 0;

    bool operator==(const TRecord&) const = default;
};

inline constexpr int RecordPlaces = 10;
using TRecordTable = std::array<TRecord, RecordPlaces>;

extern const std::string RecordsFileName;  // "Records.dat"

// How long a save waits for another trainer that is saving into the same
// file. A save takes milliseconds; a lock held longer belongs to a trainer
// that hangs, and this one must not hang with it.
inline constexpr std::chrono::milliseconds RecordsLockWait{5000};

// "Неизвестный" with 0, 0, 0: what a place holds when the file has no entry for it.
TRecord DefaultRecord();

// The integer conversion the file's number lines go through: blanks in
// front, an optional sign, then decimal digits or hexadecimal ones after "$"
// or "0x", nothing after them, within the 32-bit signed range.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// Throws AppError "'<text>' is not a valid integer value" when ParseInteger rejects it.
std::int32_t StrToInt(const Text& text);

// The table a file's content gives: lines / 4 entries (at most ten) in file
// order, defaults for the rest. Throws AppError at the first bad number line.
TRecordTable ParseRecords(std::string_view content);

// The file's bytes for a table. A name is one line of the file, so CR, LF and
// NUL are left out of it: they would shift every later line.
std::string FormatRecords(const TRecordTable& table);

// Throws AppError "Cannot open file <name>" when the file cannot be read.
TRecordTable ReadRecords(const std::string& fileName);

// Replaces the file atomically under its lock (see records_file.h): a crash,
// a kill or a full or failing disk midway leaves the former file whole.
// Throws AppError "Cannot create file <name>".
void WriteRecords(const std::string& fileName, const TRecordTable& table,
                  std::chrono::milliseconds lockWait = RecordsLockWait);

// The record of a finished training, or nothing when it lasted no measurable
// time (elapsedSeconds 0): then speed and score have no value.
std::optional<TRecord> ResultOf(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds);

// The first index whose score is lower than `score`, or -1.
int FindPlace(const TRecordTable& table, std::int32_t score);

// Puts `record` at its place, moving the entries from there on one down and
// dropping the tenth; returns the place, or -1 (table unchanged).
int InsertRecord(TRecordTable& table, const TRecord& record);

// The table of a run: read once at start-up and written whenever a finished
// training takes a place. Other trainers may save into the same file in the
// meantime, so a result is placed into the table as it stands in the file
// then, and that table is what is saved and shown.
class RecordBook {
public:
    explicit RecordBook(std::string fileName = RecordsFileName, std::chrono::milliseconds lockWait = RecordsLockWait)
        : fileName(std::move(fileName)), lockWait(lockWait)
    {
    }

    void Load();        // throws AppError
    void Save() const;  // throws AppError; the table in memory stays as it is

    // Places the result into the table in the file now (into the table in
    // memory when the file cannot be read as one), together with any earlier
    // result whose save failed; sets NewRecordRow to the place taken (or -1)
    // and saves only when something was placed. On a failed save the table
    // in memory still holds the result and the next save tries it again.
    void AddResult(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds);

    const TRecordTable& Table() const { return table; }
    std::int32_t NewRecordRow() const { return newRecordRow; }

private:
    std::string fileName;
    std::chrono::milliseconds lockWait;
    TRecordTable table{};
    TRecordTable lastRead{};      // the file's table when last read or written
    std::vector<TRecord> unsaved;  // results not yet in the file, oldest first
    std::int32_t newRecordRow = -1;
};
