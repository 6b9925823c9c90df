// What the check of History.db before the first write of a run costs: a file
// of MEGABYTES built from trainings of a thousand keys, then opened and
// checked as the writer does it (PRAGMA quick_check reads every page), with
// the file in the page cache and with its pages dropped from it first.
#include "bench/bench.h"

#include "core/history/history_store.h"
#include "core/history/training_log.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

double CheckMs()
{
    const auto start = std::chrono::steady_clock::now();
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Write);
    store.CheckIntegrity();
    return MsSince(start);
}

// Only this file's pages leave the cache: no root, no effect on the rest.
void DropFromCache()
{
    const int fd = ::open(history::HistoryFileName, O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

}  // namespace

int IntegrityBenchmark(double megabytes)
{
    ShippedDataDirectory directory;
    const auto wanted = static_cast<std::uintmax_t>(megabytes * 1024 * 1024);
    long trainings = 0;
    FillHistory([&](history::HistoryStore& store) {
        std::mt19937 dice(11);
        std::uniform_int_distribution<int> letter(0xE0, 0xFF), ms(120, 900), percent(0, 99);
        while (std::filesystem::file_size(history::HistoryFileName) < wanted) {
            history::TrainingRecord training;
            training.user = cp1251::FromUtf8("Ученик");
            training.startedAt = history::LocalIsoTime(history::TimePoint(std::chrono::seconds(1700000000 + trainings * 600)));
            training.endedAt = training.startedAt;
            training.seconds = 180;
            for (int i = 0; i < 1000; ++i) {
                const auto asked = static_cast<unsigned char>(letter(dice));
                const auto typed = percent(dice) < 5 ? static_cast<unsigned char>(letter(dice)) : asked;
                training.keys.push_back({asked, typed, ms(dice), typed == asked});
            }
            store.Add(training);
            ++trainings;
        }
    });
    const double size = static_cast<double>(std::filesystem::file_size(history::HistoryFileName)) / (1024 * 1024);
    std::vector<double> warm, cold;
    bool ok = true;
    for (int run = 0; run < 3; ++run) {
        try {
            DropFromCache();
            cold.push_back(CheckMs());
            warm.push_back(CheckMs());
        } catch (const history::HistoryError& error) {
            std::printf("integrity: the check failed: %s\n", error.what());
            ok = false;
            break;
        }
    }
    if (!ok)
        return 1;
    std::printf("integrity: History.db of %.0f MB (%ld trainings, %ld keystrokes) opened and checked before the "
                "first write: median %.0f ms of 3 in the page cache, %.0f ms with its pages dropped from it first "
                "(on the writer's thread, not on the way of a key)\n",
                size, trainings, trainings * 1000, Median(warm), Median(cold));
    return 0;
}
