// How the trainer finds the statistics window in its module: a file beside
// the trainer's executable and one C function in it. Only this header is
// shared; the module's chart library never reaches the trainer's start-up.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;
class TForm4;
namespace history {
class PageCheck;
}

// What the trainer tells the window of the trainings it is still writing.
// Both are called on the window's reading thread, never on the GUI thread.
struct StatisticsWrites {
    // Waits a moment for the trainings ended so far to be written, so that
    // the window shows the one just ended.
    std::function<void()> waitForWrites;
    // "2 тренировки ждут записи в History.db: …" (Windows-1251), or empty.
    std::function<std::string()> waitingNote;
    // The run's check of every page of History.db, which the trainer's
    // writer makes from the start; unset, the window checks the pages itself.
    std::shared_ptr<const history::PageCheck> pages;
};

inline constexpr const char* StatisticsModuleFile = "stukotei-statistics.so";
inline constexpr const char* StatisticsEntryName = "StukoteiShowStatistics";

// Shows the window modally; `user` is Windows-1251, `historyPath` a local
// file name, `writes` what the trainer says of the trainings it writes.
using ShowStatisticsFunction = int (*)(QWidget* parent, const TForm4* keyboard, const char* historyPath,
                                       const char* user, const StatisticsWrites* writes);
