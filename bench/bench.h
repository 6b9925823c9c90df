// The benchmarks of stukotei_bench; each prints its figures and returns an
// exit code (non-zero when the run did not do what it measures).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace history {
class HistoryStore;
}

int RulesBenchmark(int keys);
// usLayout: the Russian layout emulated, the keys those of a US layout.
int KeystrokeBenchmark(int keys, bool usLayout);
int LargeInputsBenchmark(double megabytes, int recordLines);
int WeakLettersBenchmark(int learners);
int WeakLettersHistoryBenchmark(long keystrokes);
// History.db's check before the first write of a run, on a file of `megabytes`.
int IntegrityBenchmark(double megabytes);
// `moduleDir`: where the statistics module lies.
int StatisticsBenchmark(int trainings, long keystrokes, const std::string& moduleDir);
int CalendarBenchmark(int years, int perDay);

// A temporary working directory holding the shipped data files, current for
// the life of the object.
class ShippedDataDirectory {
public:
    ShippedDataDirectory();
    ~ShippedDataDirectory();
    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string previous;
};

// History.db of the working directory filled by `fill`, then closed. Only
// the filling is hurried (no sync to the disk); the trainer itself keeps
// SQLite's full sync.
void FillHistory(const std::function<void(history::HistoryStore& store)>& fill);

// Milliseconds since `start`, by the steady clock.
double MsSince(std::chrono::steady_clock::time_point start);
// The value in the middle of the sorted runs (the upper one of an even count).
double Median(std::vector<double> values);
