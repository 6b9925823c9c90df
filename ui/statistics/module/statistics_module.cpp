/*
 * Exports one C function that runs the statistics window modally and returns its dialog result
 * once it closes. `keyboard` must not be null, while a null `writes` stands for no writer to ask.
 */
#include "ui/statistics/module/statistics_entry.h"
#include "ui/statistics/statistics_window.h"

#include <QDateTime>

extern "C" Q_DECL_EXPORT int StukoteiShowStatistics(QWidget* parent, const TForm4* keyboard, const char* historyPath,
                                                    const char* user, const StatisticsWrites* writes)
{
    TStatisticsWindow window(*keyboard, historyPath, user, QDateTime::currentSecsSinceEpoch(), parent,
                             writes ? *writes : StatisticsWrites{});
    return window.exec();
}

// The declaration the trainer calls through must match the definition.
[[maybe_unused]] static constexpr ShowStatisticsFunction CheckedEntry = &StukoteiShowStatistics;
