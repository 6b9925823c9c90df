// stukotei_module_probe MODULE_DIR: how long the first opening of
// "Статистика" spends loading its module (and with it Qt Charts) into a
// process that, like the trainer, has only Qt Widgets.
#include "ui/statistics/module/statistics_entry.h"

#include <QApplication>
#include <QLibrary>
#include <chrono>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    QLibrary module(QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + QLatin1String(StatisticsModuleFile));
    const bool loaded = module.resolve(StatisticsEntryName) != nullptr;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!loaded) {
        std::printf("statistics: the module did not load: %s\n", qPrintable(module.errorString()));
        return 1;
    }
    std::printf("statistics: loading the module into a process without Qt Charts: %.1f ms\n", ms);
    return 0;
}
