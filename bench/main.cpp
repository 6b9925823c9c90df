// stukotei_bench [rules [KEYS]] [keystroke [KEYS]] [inputs [MEGABYTES [RECORD_LINES]]] [weak [LEARNERS]] [weakhistory [KEYSTROKES]]
//                [statistics [TRAININGS [KEYSTROKES]]] [calendar [YEARS [PER_DAY]]]
//                [integrity [MEGABYTES]]
// With no arguments, both with their defaults.
#include "bench/bench.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // before; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);

    // The argument at i when it is a number, else the default.
    const auto number = [&](int i, double fallback) {
        // strtod leaves `end` at the first character it could not read, so "12" is taken but "12x"
        // and "weak" give the fallback. Past the last argument the test stops at i < argc and
        // never follows the null `end`.
        char* end = nullptr;
        const double value = i < argc ? std::strtod(argv[i], &end) : 0;
        return i < argc && end != argv[i] && *end == '\0' ? value : fallback;
    };
    int failures = 0;
    bool ran = false;
    // Numbers are not skipped after use: they match no name and fall through. In "rules 5000 weak"
    // the first name reads 5000, the loop passes over it, and "weak" finds nothing behind it and
    // takes 20.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "rules") == 0) {
            failures += RulesBenchmark(static_cast<int>(number(i + 1, 100000)));
            ran = true;
        } else if (std::strcmp(argv[i], "keystroke") == 0) {
            // Both layouts get the same number of keys, so their figures can be compared.
            failures += KeystrokeBenchmark(static_cast<int>(number(i + 1, 5000)), false);
            failures += KeystrokeBenchmark(static_cast<int>(number(i + 1, 5000)), true);
            ran = true;
        } else if (std::strcmp(argv[i], "weak") == 0) {
            failures += WeakLettersBenchmark(static_cast<int>(number(i + 1, 20)));
            ran = true;
        } else if (std::strcmp(argv[i], "weakhistory") == 0) {
            failures += WeakLettersHistoryBenchmark(static_cast<long>(number(i + 1, 5000000)));
            ran = true;
        } else if (std::strcmp(argv[i], "statistics") == 0) {
            failures += StatisticsBenchmark(static_cast<int>(number(i + 1, 10000)), static_cast<long>(number(i + 2, 5000000)),
                                            STUKOTEI_MODULE_DIR);
            ran = true;
        } else if (std::strcmp(argv[i], "integrity") == 0) {
            failures += IntegrityBenchmark(number(i + 1, 300));
            ran = true;
        } else if (std::strcmp(argv[i], "calendar") == 0) {
            failures += CalendarBenchmark(static_cast<int>(number(i + 1, 10)), static_cast<int>(number(i + 2, 3)));
            ran = true;
        } else if (std::strcmp(argv[i], "inputs") == 0) {
            failures += LargeInputsBenchmark(number(i + 1, 50), static_cast<int>(number(i + 2, 1000000)));
            ran = true;
        }
    }
    // Reached also when no argument was a known name. The integrity benchmark is not in this set
    // and runs only when asked for.
    if (!ran) {
        failures += RulesBenchmark(100000);
        failures += KeystrokeBenchmark(5000, false);
        failures += KeystrokeBenchmark(5000, true);
        failures += LargeInputsBenchmark(50, 1000000);
        failures += WeakLettersBenchmark(20);
        failures += WeakLettersHistoryBenchmark(5000000);
        failures += StatisticsBenchmark(10000, 5000000, STUKOTEI_MODULE_DIR);
        failures += CalendarBenchmark(10, 3);
    }
    // Reduced to 0 or 1 because a benchmark may return a large count, and an exit status keeps
    // only the low eight bits on Linux: 256 failures would read as success.
    return failures == 0 ? 0 : 1;
}
