/*
 * Loads the statistics module on first use and calls its entry function with pointers to data the
 * caller goes on owning.
 */
#include "ui/main/statistics_opener.h"

#include "core/text/app_error.h"
#include "ui/shell/qt_text.h"
#include "ui/statistics/module/statistics_entry.h"

#include <QCoreApplication>
#include <QLibrary>

void OpenStatistics(QWidget* parent, const TForm4& keyboard, const std::string& historyPath, const Text& user,
                    const StatisticsWrites& writes)
{
    // Beside the executable only: no search path can put another file in its place.
    static QLibrary module(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(StatisticsModuleFile));
    // resolve loads the library if need be and gives null both when that fails and when the entry
    // is absent, so one test covers both.
    auto show = reinterpret_cast<ShowStatisticsFunction>(module.resolve(StatisticsEntryName));
    if (!show)
        throw AppError(FromQString(QStringLiteral("Cannot load ")) + FromQString(module.errorString()));
    show(parent, &keyboard, historyPath.c_str(), user.c_str(), &writes);
}
