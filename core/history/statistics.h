// What the statistics window shows of one user's history, and the export of
// the user's trainings for a spreadsheet.
#pragma once

#include "core/history/history_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace history {

struct TrainingPoint {
    std::int64_t startedUnix = 0;  // seconds since 1970 UTC
    std::int64_t speed = 0;
    std::int32_t errors = 0;
    std::string mode;  // as stored in trainings.mode: letters, frequent, words, text, test
};

// The user's trainings begun at or after `sinceUnix` (all without it), oldest first.
std::vector<TrainingPoint> TrainingPoints(const HistoryStore& store, const Text& user,
                                          std::optional<std::int64_t> sinceUnix);

struct Totals {
    std::int64_t trainings = 0;
    std::int64_t seconds = 0;
    std::int64_t typed = 0;
    std::int64_t bestSpeed = 0;
    // Characters per minute over the trainings with a measured speed (at
    // least a second), truncated; 0 without a second.
    std::int64_t averageSpeed = 0;
};
// Of the trainings of one mode (as stored in trainings.mode) where given.
Totals UserTotals(const HistoryStore& store, const Text& user, const std::optional<std::string>& mode = std::nullopt);

struct Confusion {
    unsigned char expected;  // Windows-1251
    unsigned char typed;
    std::int64_t times;
};
// The wrong keys by what was asked and what was typed, the most frequent
// first, at most `limit`.
std::vector<Confusion> Confusions(const HistoryStore& store, const Text& user, int limit);

// The mean of each value with the `window` - 1 before it (fewer at the start).
std::vector<double> MovingAverage(const std::vector<double>& values, std::size_t window);

// The user's trainings as CSV: UTF-8, a header row of the trainings columns,
// one row each, oldest first, lines ended by CR LF, fields quoted where they
// hold a comma, a quote or a line break. A text that a spreadsheet would take
// for a formula (it starts with =, +, -, @, a tab or a CR) gets a leading ',
// numbers are written as they are.
std::string TrainingsCsv(const HistoryStore& store, const Text& user);
enum class CsvCell { Number, Text };
std::string CsvField(const std::string& utf8, CsvCell cell = CsvCell::Text);

// The most bytes of a file name on the file systems of Linux.
inline constexpr std::size_t MaxFileNameBytes = 255;
// The name the export suggests, UTF-8: "Статистика <user>.csv", always one
// valid file name that save dialogs take as it stands: no quotes (Qt's dialog
// reads "a" "b" as two files), no slashes or control characters, and cut on a
// character to fit MaxFileNameBytes.
std::string CsvFileName(const Text& user);

}  // namespace history
