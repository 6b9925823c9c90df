// The statistics window shows what the weak-letter lines draw by.
#include "core/history/history_store.h"
#include "support/temp_dir.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/statistics/statistics_window.h"
#include "wait_until_read.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace history;

namespace {

Keystroke Key(const char* expected, const char* typed, int ms)
{
    const auto e = static_cast<unsigned char>(W(expected).at(0)), t = static_cast<unsigned char>(W(typed).at(0));
    return {e, t, ms, e == t};
}

}  // namespace

TEST(StatisticsWeakLetters, ShowsTheLettersDrilledMoreAndHowMuch)
{
    WorkingDirectory dir;
    TForm4 keyboard;
    {
        TrainingRecord training;
        training.user = W("Тюлимон");
        training.startedAt = training.endedAt = "2026-12-22T10:00:00+03:00";
        // а never missed at the typical pace, о half as slow again, ш missed
        // one time in five, л once in 40, ж asked only twice.
        for (int i = 0; i < 40; ++i) {
            training.keys.push_back(Key("а", "а", 300));
            training.keys.push_back(Key("о", "о", 450));
            training.keys.push_back(i % 5 ? Key("ш", "ш", 300) : Key("ш", "щ", 300));
            training.keys.push_back(i ? Key("л", "л", 300) : Key("л", "д", 300));
        }
        training.keys.push_back(Key("ж", "ж", 300));
        training.keys.push_back(Key("ж", "ж", 300));
        HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(training);
    }
    TStatisticsWindow window(keyboard, HistoryFileName, W("Тюлимон"), 1798545600);
    WaitUntilRead(window);
    EXPECT_EQ(window.WeakLettersLabel->text(),
              "Упражнения на трудные буквы дают чаще других: «ж» ×6, «ш» ×5, «о» ×2, «л» ×1,5 (во сколько раз чаще буквы без ошибок, "
              "по последним 300 заданиям каждой; буквы, заданные меньше 20 раз, считаются трудными).");
}
