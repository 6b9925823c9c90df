#include "ui/main/test_result_opener.h"

#include "core/text/app_error.h"
#include "ui/shell/qt_text.h"
#include "ui/test_result/module/test_result_entry.h"

#include <QCoreApplication>
#include <QLibrary>

void OpenTestResult(QWidget* parent, const speed_test::TestReport& report)
{
    // Beside the executable only: no search path can put another file in its place.
    static QLibrary module(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QLatin1String(TestResultModuleFile));
    auto show = reinterpret_cast<ShowTestResultFunction>(module.resolve(TestResultEntryName));
    if (!show)
        throw AppError(FromQString(QStringLiteral("Cannot load ")) + FromQString(module.errorString()));
    show(parent, &report);
}
