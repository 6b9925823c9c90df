// How the trainer finds the statistics window in its module: a file beside
// the trainer's executable and one C function in it. Only this header is
// shared; the module's chart library never reaches the trainer's start-up.
#pragma once

class QWidget;
class TForm4;

inline constexpr const char* StatisticsModuleFile = "stukotei-statistics.so";
inline constexpr const char* StatisticsEntryName = "StukoteiShowStatistics";

// Shows the window modally; `user` is Windows-1251, `historyPath` a local
// file name, `historyNote` the trainer's note of trainings waiting to be
// written into it (Windows-1251, empty when none wait).
using ShowStatisticsFunction = int (*)(QWidget* parent, const TForm4* keyboard, const char* historyPath,
                                       const char* user, const char* historyNote);
