// What the benchmarks share: the working directory of shipped files, a
// History.db filled in a hurry, and the figures of repeated runs.
#include "bench/bench.h"

#include "core/history/history_store.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <sqlite3.h>

// The old working directory is read in the initializer list, before the body changes it, so that
// the destructor can return there.
ShippedDataDirectory::ShippedDataDirectory() : previous(std::filesystem::current_path().string())
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/stukotei-bench-XXXXXX"));
    // The local QTemporaryDir would otherwise delete the directory when the constructor ends; the
    // destructor removes it instead.
    dir.setAutoRemove(false);
    path = dir.path().toStdString();
    for (const auto& entry : std::filesystem::directory_iterator(STUKOTEI_DATA_DIR))
        if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), path + "/" + entry.path().filename().string());
    std::filesystem::current_path(path);
}

ShippedDataDirectory::~ShippedDataDirectory()
{
    // Leaves the directory before deleting it; the error_code overload then keeps a failed removal
    // from throwing out of the destructor.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void FillHistory(const std::function<void(history::HistoryStore& store)>& fill)
{
    history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Write);
    sqlite3_exec(store.Handle(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    fill(store);
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Five values give index 2, four also index 2; an empty vector is not allowed.
    return values[values.size() / 2];
}
