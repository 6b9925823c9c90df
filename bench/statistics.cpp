// A History.db of years of training (TRAININGS trainings, KEYSTROKES judged
// keys in all, one learner, spread over three years), then what opening
// "Статистика" costs with it: loading the module the first time, and the
// window read and first drawn.
#include "bench/bench.h"

#include "core/history/history_store.h"
#include "core/history/history_writer.h"
#include "core/history/key_tallies.h"
#include "core/history/training_log.h"
#include "core/session/platform.h"
#include "core/training/line_generator.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/statistics/module/statistics_entry.h"
#include "ui/statistics/statistics_window.h"

#include <QApplication>
#include <QDateTime>
#include <QLibrary>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

int StatisticsBenchmark(int trainings, long keystrokes, const std::string& moduleDir)
{
    ShippedDataDirectory directory;
    const Text user = cp1251::FromUtf8("Ученик");
    const long keysPerTraining = keystrokes / trainings;
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const std::int64_t threeYears = 3L * 365 * 24 * 3600;
    const auto build = std::chrono::steady_clock::now();
    FillHistory([&](history::HistoryStore& store) {
        std::mt19937 dice(7);
        std::uniform_int_distribution<int> letter(0, 32), ms(120, 900), percent(0, 99);
        for (int t = 0; t < trainings; ++t) {
            history::TrainingRecord training;
            training.user = user;
            const std::int64_t at = now - threeYears + threeYears * t / trainings;
            training.startedAt = history::LocalIsoTime(history::TimePoint(std::chrono::seconds(at)));
            training.endedAt = history::LocalIsoTime(history::TimePoint(std::chrono::seconds(at + 120)));
            training.seconds = 120;
            training.levelStart = training.levelEnd = 16;
            training.reason = history::EndReason::Errors;
            training.keys.reserve(static_cast<std::size_t>(keysPerTraining));
            for (long i = 0; i < keysPerTraining; ++i) {
                const auto asked = static_cast<unsigned char>(LevelLetters[static_cast<std::size_t>(letter(dice))]);
                const bool missed = percent(dice) < 5;
                const auto typed = missed ? static_cast<unsigned char>(LevelLetters[static_cast<std::size_t>(letter(dice))]) : asked;
                training.keys.push_back({asked, typed, ms(dice), typed == asked});
                (typed == asked ? training.typed : training.errors) += 1;
            }
            training.speed = training.typed / 2;
            training.score = training.speed * 10;
            store.Add(training);
        }
    });
    const double buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - build).count();

    // The first opening loads the module and with it Qt Charts.
    auto start = std::chrono::steady_clock::now();
    QLibrary module(QString::fromStdString(moduleDir) + QLatin1Char('/') + QLatin1String(StatisticsModuleFile));
    const bool loaded = module.resolve(StatisticsEntryName) != nullptr;
    const double moduleMs = MsSince(start);
    if (!loaded)
        std::printf("statistics: the module did not load: %s\n", qPrintable(module.errorString()));

    TForm4 keyboard;
    std::vector<double> openMs, onScreenMs, switchMs, talliesMs, checkedMs;
    bool shown = true;
    for (int run = 0; run < 5; ++run) {
        start = std::chrono::steady_clock::now();
        {
            TStatisticsWindow window(keyboard, history::HistoryFileName, user, now);
            window.show();
            QApplication::processEvents();
            // On the screen at once, saying that it reads.
            shown = shown && !window.grab().toImage().isNull() && window.Reading();
            onScreenMs.push_back(MsSince(start));
            while (window.Reading())
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            const QImage drawn = window.grab().toImage();  // the first paint, charts and keyboard included
            shown = shown && window.Message().isEmpty() && !drawn.isNull();
            openMs.push_back(MsSince(start));
            // Without the trainer's writer the window checks the pages itself, after the statistics.
            while (window.CheckingPages())
                QApplication::processEvents(QEventLoop::AllEvents, 1);
            checkedMs.push_back(MsSince(start));
            shown = shown && window.Message().isEmpty();
            // From the week to all the time, drawn.
            window.ShowPeriod(TStatisticsWindow::Period::Week);
            window.grab();
            start = std::chrono::steady_clock::now();
            window.ShowPeriod(TStatisticsWindow::Period::Everything);
            shown = shown && !window.grab().toImage().isNull();
            switchMs.push_back(MsSince(start));
        }
        history::HistoryStore store(history::HistoryFileName, history::HistoryStore::Access::Read);
        start = std::chrono::steady_clock::now();
        const auto tallies = history::RecentKeyTallies(store, user, 200);
        talliesMs.push_back(MsSince(start));
        shown = shown && tallies.size() == 33;
    }
    // Opens the window and waits until the statistics are read and drawn.
    const auto openStatistics = [&](const StatisticsWrites& writes) {
        start = std::chrono::steady_clock::now();
        auto window = std::make_unique<TStatisticsWindow>(keyboard, history::HistoryFileName, user, now, nullptr, writes);
        window->show();
        while (window->Reading())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        shown = shown && window->Message().isEmpty() && !window->grab().toImage().isNull();
        return window;
    };
    // As the trainer opens it: a run's writer on the file, checking it from
    // the start; right at the start, while it checks, and as the run's first
    // training ends, being written, the window waiting for it as told to.
    std::vector<double> atStartMs, atStartCheckedMs;
    for (int run = 0; run < 3; ++run) {
        history::HistoryWriter writer(history::HistoryFileName);
        writer.CheckAhead();
        StatisticsWrites writes;
        writes.pages = writer.Pages();
        const auto window = openStatistics(writes);
        atStartMs.push_back(MsSince(start));
        while (window->CheckingPages())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        atStartCheckedMs.push_back(MsSince(start));
        shown = shown && window->Message().isEmpty();
    }
    std::vector<double> afterTrainingMs;
    for (int run = 0; run < 3; ++run) {
        history::HistoryWriter writer(history::HistoryFileName);
        writer.CheckAhead();
        // The training takes a while: the check has answered by its end.
        shown = shown && writer.Pages()->Wait(std::chrono::seconds(60)).has_value();
        StatisticsWrites writes;
        writes.pages = writer.Pages();
        writes.waitForWrites = [&writer] { writer.Flush(WaitForEndedTrainings); };
        history::TrainingRecord ended;
        ended.user = user;
        ended.startedAt = ended.endedAt = history::LocalIsoTime(history::TimePoint(std::chrono::seconds(now)));
        ended.seconds = 60;
        ended.keys.assign(200, {static_cast<unsigned char>(LevelLetters[0]), static_cast<unsigned char>(LevelLetters[0]), 200, true});
        ended.typed = 200;
        writer.Submit(ended);
        const auto window = openStatistics(writes);
        afterTrainingMs.push_back(MsSince(start));
    }
    std::printf("statistics: History.db of %d trainings and %ld keystrokes (built in %.0f s)\n", trainings,
                keysPerTraining * trainings, buildSeconds);
    // Qt Charts is linked into this process already: stukotei_module_probe
    // times the module's first load as the trainer meets it.
    std::printf("statistics: the window on the screen, reading, in median %.1f ms of 5; read and first drawn in "
                "median %.1f ms (the first %.1f ms; target under 300 ms); the module found and resolved in %.1f ms\n",
                Median(onScreenMs), Median(openMs), openMs.front(), moduleMs);
    std::printf("statistics: without the trainer's check the window checks the pages itself after the statistics: "
                "answered %.1f ms after opening the first time (the file checked once a process)\n",
                checkedMs.front());
    std::printf("statistics: opened as the trainer starts, its writer checking the file: read and first drawn in "
                "%.1f, %.1f and %.1f ms in three runs; the check's answer in the window after %.1f, %.1f and %.1f ms\n",
                atStartMs[0], atStartMs[1], atStartMs[2], atStartCheckedMs[0], atStartCheckedMs[1],
                atStartCheckedMs[2]);
    std::printf("statistics: opened as a run's first training ends (the writer's check answered by then, the window "
                "waiting for the training's write): read and first drawn in %.1f, %.1f and %.1f ms in three runs\n",
                afterTrainingMs[0], afterTrainingMs[1], afterTrainingMs[2]);
    std::printf("statistics: \"7 дней\" to \"всё время\" (%d trainings, a point a day or week) switched and "
                "drawn in median %.1f ms of 5 (target under 100 ms)\n",
                trainings, Median(switchMs));
    std::printf("statistics: RecentKeyTallies, the last 200 judgements of every key, median %.1f ms of 5\n",
                Median(talliesMs));
    return loaded && shown ? 0 : 1;
}
