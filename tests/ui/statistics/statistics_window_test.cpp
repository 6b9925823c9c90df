#include "core/history/history_writer.h"
#include "core/history/page_check.h"
#include "core/history/statistics.h"
#include "core/keyboard/keyboard.h"
#include "core/history/training_log.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/statistics/key_heat_map.h"
#include "ui/statistics/statistics_window.h"
#include "core/history/texts.h"
#include "core/practice_days/practice_history.h"
#include "ui/practice_calendar/practice_calendar.h"
#include "ui/shell/window_group.h"
#include "wait_until_read.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QScrollBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace history;

namespace {

// 2026-12-29T12:00:00Z, the instant the periods count back from.
constexpr std::int64_t Now = 1798545600;

std::string SecondsAgo(std::int64_t seconds)
{
    return LocalIsoTime(TimePoint(std::chrono::seconds(Now - seconds)));
}
std::string DaysAgo(int days) { return SecondsAgo(std::int64_t{days} * 24 * 3600); }

unsigned char Byte(const char* utf8) { return static_cast<unsigned char>(W(utf8).at(0)); }

// A training `days` ago at `speed`: `wrong` times ш asked and щ typed, and
// one а and one о typed right, о after `oMs` milliseconds.
TrainingRecord Training(int days, std::int64_t speed, int wrong, int oMs = 100)
{
    TrainingRecord training;
    training.user = W("Тюлимон");
    training.startedAt = training.endedAt = DaysAgo(days);
    training.seconds = 60;
    training.typed = static_cast<std::int32_t>(speed);
    training.speed = speed;
    training.keys.push_back({Byte("а"), Byte("а"), 0, true});
    training.keys.push_back({Byte("о"), Byte("о"), oMs, true});
    for (int i = 0; i < wrong; ++i)
        training.keys.push_back({Byte("ш"), Byte("щ"), 200, false});
    training.errors = wrong;
    return training;
}

// Every part of the statistics inside the window, none over another, and
// the wrapped texts with the lines they need.
void ExpectEveryPartWholeAndApart(const TStatisticsWindow& window)
{
    const QList<QWidget*> parts = {window.PeriodBox,     window.Chart,         window.Keys,
                                   window.KeyLegend,     window.ConfusionList, window.TotalsLabel,
                                   window.WeakLettersLabel};
    const auto place = [&](const QWidget* part) { return QRect(part->mapTo(&window, QPoint()), part->size()); };
    for (int i = 0; i < parts.size(); ++i) {
        const QRect a = place(parts[i]);
        EXPECT_TRUE(window.rect().contains(a)) << parts[i]->metaObject()->className() << " is cut off";
        for (int j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(a.intersects(place(parts[j])))
                << i << " and " << j << ": " << parts[i]->metaObject()->className() << " and "
                << parts[j]->metaObject()->className();
    }
    for (QLabel* text : {window.KeyLegend, window.WeakLettersLabel})
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << text->text().toStdString();
}

// A history of the user's whose pages no longer hold together: 3000 bytes
// of 0xFF into a leaf page of keystrokes, past its header.
void MakeDamagedHistory()
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        for (int i = 0; i < 30; ++i) {
            TrainingRecord training = Training(1, 100, 0);
            training.keys.resize(300, training.keys.front());
            store.Add(training);
        }
    }
    sqlite3* db = nullptr;
    sqlite3_open(HistoryFileName, &db);
    sqlite3_stmt* leaf = nullptr;
    sqlite3_prepare_v2(db, "SELECT min(pageno) FROM dbstat WHERE name = 'keystrokes' AND pagetype = 'leaf'", -1,
                       &leaf, nullptr);
    ASSERT_EQ(sqlite3_step(leaf), SQLITE_ROW);
    const int page = sqlite3_column_int(leaf, 0);
    sqlite3_finalize(leaf);
    sqlite3_close(db);
    ASSERT_GT(page, 1);
    std::fstream file(HistoryFileName, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(page - 1) * 4096 + 8);
    file << std::string(3000, '\xFF');
}

class StatisticsWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<TStatisticsWindow> Open(const Text& user = W("Тюлимон"))
    {
        auto window = std::make_unique<TStatisticsWindow>(keyboard, HistoryFileName, user, Now);
        WaitUntilRead(*window);
        return window;
    }
    int Points(const TStatisticsWindow& window)
    {
        if (!window.Chart->isVisible() && window.ChartMessage->isVisible())
            return 0;
        auto* series = static_cast<QXYSeries*>(window.Chart->chart()->series().at(0));
        return static_cast<int>(series->count());
    }

    WorkingDirectory dir;
    TForm4 keyboard;
};

TEST_F(StatisticsWindowTest, WithoutTrainingsItSaysSoAndCreatesNothing)
{
    auto window = Open();
    EXPECT_EQ(window->windowTitle(), "Статистика");
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->Message(),
              "У пользователя «Тюлимон» пока нет ни одной тренировки: статистика появится после первой.");
    EXPECT_FALSE(window->SaveButton->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(HistoryFileName));
    window->show();
    EXPECT_LT(window->width(), window->Keys->width()) << "a window for the sentence, not for the keyboard it hides";
    EXPECT_LT(window->height(), window->Keys->height() + window->Chart->minimumHeight());
    const QLabel* caption = window->UserCaption;
    EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()))
        << "whose statistics these are is read whole";

    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add([] {
        TrainingRecord other = Training(1, 100, 0);
        other.user = W("Гость");
        return other;
    }()); }
    EXPECT_EQ(Open()->Message(),
              "У пользователя «Тюлимон» пока нет ни одной тренировки: статистика появится после первой.");
}

TEST_F(StatisticsWindowTest, AHistoryThatCannotBeReadIsExplainedInOneSentenceAndLeftAlone)
{
    using Problem = HistoryError::Problem;
    const struct {
        const char* what;
        std::function<void()> make;
        Problem problem;
    } rows[] = {
        {"not a database", [this] { dir.Write(HistoryFileName, std::string(4096, '\x01')); }, Problem::NotDatabase},
        {"a newer schema",
         [] {
             { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); }
             sqlite3* db = nullptr;
             sqlite3_open(HistoryFileName, &db);
             sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         Problem::NewerSchema},
        {"a directory", [] { std::filesystem::create_directory(HistoryFileName); }, Problem::Unreadable},
        {"a damaged page", [] { MakeDamagedHistory(); }, Problem::Damaged},
        {"another program's database of version 2",
         [] {
             sqlite3* db = nullptr;
             sqlite3_open(HistoryFileName, &db);
             sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('хлеб'); PRAGMA user_version = 2",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         Problem::NotDatabase},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(HistoryFileName);
        row.make();
        const std::string before = std::filesystem::is_regular_file(HistoryFileName) ? dir.Read(HistoryFileName) : "";
        auto window = Open();
        EXPECT_EQ(window->Message(), TStatisticsWindow::Explain(row.problem));
        EXPECT_TRUE(window->Message().endsWith(u'.') && !window->Message().contains(QStringLiteral(". ")))
            << "one sentence: " << window->Message().toStdString();
        EXPECT_FALSE(window->SaveButton->isEnabled());
        if (!before.empty()) {
            EXPECT_EQ(dir.Read(HistoryFileName), before);
        }
    }
}

// The statistics do not wait for the trainer's check of the file's pages:
// they come at once, and where the check then finds the pages damaged, its
// sentence takes their place, as it does where the answer came first.
TEST_F(StatisticsWindowTest, TheStatisticsComeBeforeTheCheckOfThePagesAndGiveWayToItsSentence)
{
    using Problem = HistoryError::Problem;
    const auto answer = [](std::optional<Problem> problem) {
        return PageCheck::Answer{problem ? std::optional(HistoryError(*problem, "History.db: found so")) : std::nullopt};
    };
    const struct {
        const char* what;
        std::optional<PageCheck::Answer> before, after;  // the trainer's answer, before and after the reading
        bool statisticsFirst;
        bool damaged;  // in the end the window says so instead
    } rows[] = {
        {"found good before", answer(std::nullopt), std::nullopt, true, false},
        {"found damaged before", answer(Problem::Damaged), std::nullopt, false, true},
        {"found good after", std::nullopt, answer(std::nullopt), true, false},
        {"found damaged after", std::nullopt, answer(Problem::Damaged), true, true},
        // Another program's lock kept the trainer from the pages: the window
        // checks them itself, and finds the file good.
        {"kept from the pages by a lock", std::nullopt, answer(Problem::Locked), true, false},
    };
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); }
    const std::string before = dir.Read(HistoryFileName);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto check = std::make_shared<PageCheck>();
        if (row.before)
            check->Give(*row.before);
        StatisticsWrites writes;
        writes.pages = check;
        TStatisticsWindow window(keyboard, HistoryFileName, W("Тюлимон"), Now, nullptr, writes);
        window.show();
        QDeadlineTimer patience(std::chrono::seconds(30));
        while (window.Reading() && !patience.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(window.Reading());
        EXPECT_EQ(window.Message().isEmpty(), row.statisticsFirst) << window.Message().toStdString();
        EXPECT_EQ(window.CheckingPages(), !row.before);
        if (row.after)
            check->Give(*row.after);
        WaitUntilRead(window);
        EXPECT_EQ(window.Message(), row.damaged ? TStatisticsWindow::Explain(Problem::Damaged) : QString());
        EXPECT_EQ(window.SaveButton->isEnabled(), !row.damaged);
        EXPECT_EQ(dir.Read(HistoryFileName), before);
    }
}

// The trainer's writer checks the file from the start: on a damaged one the
// window says so, and the training that ends next is not written into it.
TEST_F(StatisticsWindowTest, ADamagedFileFoundByTheTrainersCheckIsSaidAndNeverWritten)
{
    MakeDamagedHistory();
    const std::string before = dir.Read(HistoryFileName);
    testing::internal::CaptureStderr();
    {
        HistoryWriter writer(HistoryFileName);
        writer.CheckAhead();
        StatisticsWrites writes;
        writes.pages = writer.Pages();
        TStatisticsWindow window(keyboard, HistoryFileName, W("Тюлимон"), Now, nullptr, writes);
        WaitUntilRead(window);
        EXPECT_EQ(window.Message(), TStatisticsWindow::Explain(HistoryError::Problem::Damaged));
        writer.Submit(Training(0, 100, 0));
        ASSERT_TRUE(writer.Flush(std::chrono::seconds(20)));
        EXPECT_EQ(writer.CurrentState().waiting, 1);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dir.Read(HistoryFileName), before);
}

TEST_F(StatisticsWindowTest, ShowsTheChartKeysConfusionsAndTotalsOfTheChosenPeriod)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        store.Add(Training(60, 100, 1, 900));
        store.Add(Training(20, 150, 2, 900));
        store.Add(Training(3, 200, 0, 900));
        store.Add(Training(1, 250, 1, 900));
    }
    auto window = Open();
    window->show();
    EXPECT_EQ(window->Message(), "");
    EXPECT_EQ(window->PeriodBox->currentText(), "7 дней");
    EXPECT_EQ(Points(*window), 2);
    window->PeriodBox->setCurrentIndex(1);
    EXPECT_EQ(Points(*window), 3);
    window->PeriodBox->setCurrentIndex(2);
    EXPECT_EQ(Points(*window), 4);
    EXPECT_EQ(window->Chart->chart()->series().size(), 3) << "speed, its moving average, errors";
    // The value axes label their ticks as whole numbers: the ticks must stand at them.
    for (QAbstractAxis* axis : window->Chart->chart()->axes(Qt::Vertical)) {
        const auto* values = qobject_cast<QValueAxis*>(axis);
        ASSERT_NE(values, nullptr);
        const double step = (values->max() - values->min()) / (values->tickCount() - 1);
        EXPECT_EQ(step, std::round(step)) << values->titleText().toStdString() << " " << values->max();
        EXPECT_GE(values->max(), values->titleText() == "сим/мин" ? 250 : 2) << "the best speed and most errors";
    }

    ASSERT_GE(window->ConfusionList->count(), 1);
    EXPECT_EQ(window->ConfusionList->item(0)->text(), "нужно «ш» — нажато «щ»: 4 раза");
    EXPECT_EQ(window->TotalsLabel->text(),
              "Тренировок: 4    Время: 4 мин 0 с    Набрано символов: 700    Лучшая скорость: 250 сим/мин    "
              "Средняя скорость: 175 сим/мин");
    // о, typed 900 ms after а, only four times: too few to be framed as slow.
    EXPECT_EQ(window->Keys->SlowestKeys(), "");
}

TEST_F(StatisticsWindowTest, APeriodWithoutTrainingsSaysSoInsteadOfEmptyAxes)
{
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(40, 100, 0)); }
    auto window = Open();
    window->show();
    EXPECT_FALSE(window->Chart->isVisible());
    EXPECT_EQ(window->ChartMessage->text(), "За последние 7 дней тренировок не было.");
    window->PeriodBox->setCurrentIndex(2);
    EXPECT_TRUE(window->Chart->isVisible());
}

// Each letter key's face takes the colour of its error rate; a key without
// judgements stays as the on-screen keyboard draws it.
TEST_F(StatisticsWindowTest, TheKeyboardIsTintedByErrorRate)
{
    KeyHeatMap map(keyboard);
    map.SetTallies({{Byte("ш"), 10, 10, 100}, {Byte("а"), 10, 0, 100}});
    const QImage tinted = map.grab().toImage();
    KeyHeatMap plain(keyboard);
    const QImage grey = plain.grab().toImage();
    const auto centre = [](const Text& label) {
        for (const KeyPlace& key : KeyboardLayout(KeyStates{}))
            if (key.label == label)
                return QPoint(key.x + key.width / 2, key.y + key.height / 2 + 8);
        return QPoint();
    };
    const QColor red = tinted.pixelColor(centre(W("Ш")));
    const QColor green = tinted.pixelColor(centre(W("А")));
    EXPECT_GT(red.red(), red.green() + 60);
    EXPECT_GT(green.green(), green.red() + 60);
    EXPECT_EQ(tinted.pixelColor(centre(W("Ж"))), grey.pixelColor(centre(W("Ж"))));
    // The digits keep no fingers' colours that would read as tints.
    const QColor digit = grey.pixelColor(centre("1"));
    EXPECT_TRUE(digit.red() == digit.green() && digit.green() == digit.blue()) << digit.name().toStdString();
    EXPECT_EQ(KeyHeatMap::Tint(0.5), KeyHeatMap::Tint(KeyHeatMap::RedErrorRate));
}

// The whole keyboard's characters tint the number row by the keys that type
// them, and each Shift by the capitals and marks it is pressed for: the
// right Shift for the left hand's «!» and «А», the left one for none here.
TEST_F(StatisticsWindowTest, TheNumberRowAndTheShiftsAreTintedToo)
{
    KeyHeatMap map(keyboard);
    map.SetTallies({{Byte("!"), 10, 10, 100}, {Byte("1"), 10, 10, 100}, {Byte("А"), 10, 10, 100},
                    {Byte("7"), 10, 0, 100}});
    const QImage tinted = map.grab().toImage();
    const QImage grey = KeyHeatMap(keyboard).grab().toImage();
    const auto faceOf = [](Picture picture, const Text& label) {
        for (const KeyPlace& key : KeyboardLayout(KeyStates{}))
            if (key.picture == picture && (label.empty() || key.label == label))
                return QPoint(key.x + key.width / 2, key.y + key.height / 2 + 8);
        return QPoint();
    };
    const QColor one = tinted.pixelColor(faceOf(Picture::KeyImage, "1"));
    const QColor seven = tinted.pixelColor(faceOf(Picture::KeyImage, "7"));
    const QColor rightShift = tinted.pixelColor(faceOf(Picture::RightShift, {}));
    EXPECT_GT(one.red(), one.green() + 60) << "«1» and «!» all missed";
    EXPECT_GT(seven.green(), seven.red() + 60) << "«7» never missed";
    EXPECT_GT(rightShift.red(), rightShift.green() + 60);
    EXPECT_EQ(tinted.pixelColor(faceOf(Picture::LeftShift, {})), grey.pixelColor(faceOf(Picture::LeftShift, {})));
    EXPECT_EQ(tinted.pixelColor(faceOf(Picture::KeyImage, "2")), grey.pixelColor(faceOf(Picture::KeyImage, "2")));
}

// The right character judged wrong was typed with the Shift of its own
// key's hand ("Shift другой рукой"): named by that Shift.
TEST_F(StatisticsWindowTest, NamesAShiftMistakeByTheShiftPressed)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        TrainingRecord training = Training(1, 100, 0);
        for (const auto& [expected, typed, times] : {std::tuple{"Р", "р", 3}, {"А", "А", 2}, {"Р", "Р", 1}})
            for (int i = 0; i < times; ++i)
                training.keys.push_back({Byte(expected), Byte(typed), 200, false});
        training.errors = 6;
        store.Add(training);
    }
    auto window = Open();
    QStringList lines;
    for (int i = 0; i < window->ConfusionList->count(); ++i)
        lines << window->ConfusionList->item(i)->text();
    EXPECT_EQ(lines.join(u'\n').toStdString(), "нужно «Р» — нажато «р»: 3 раза\n"
                                                "нужно «А» — нажат левый Shift: 2 раза\n"
                                                "нужно «Р» — нажат правый Shift: 1 раз");
}

TEST_F(StatisticsWindowTest, CountsReadAsRussianCountsDo)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        store.Add(Training(1, 100, 21));
        TrainingRecord more = Training(1, 100, 0);
        for (const auto& [expected, typed, times] :
             {std::tuple{"а", "о", 3}, {"о", "а", 12}, {"л", "д", 1}, {" ", "а", 2}, {"ы", " ", 2}})
            for (int i = 0; i < times; ++i)
                more.keys.push_back({Byte(expected), Byte(typed), 200, false});
        more.errors = 20;
        store.Add(more);
    }
    auto window = Open();
    QStringList lines;
    for (int i = 0; i < window->ConfusionList->count(); ++i)
        lines << window->ConfusionList->item(i)->text();
    EXPECT_EQ(lines.join(u'\n').toStdString(), "нужно «ш» — нажато «щ»: 21 раз\n"
                                                "нужно «о» — нажато «а»: 12 раз\n"
                                                "нужно «а» — нажато «о»: 3 раза\n"
                                                "нужен пробел — нажато «а»: 2 раза\n"
                                                "нужно «ы» — нажат пробел: 2 раза\n"
                                                "нужно «л» — нажато «д»: 1 раз");
    EXPECT_TRUE(window->KeyLegend->text().contains(QStringLiteral("по последним 1000 нажатиям")));
    EXPECT_TRUE(window->KeyLegend->text().endsWith(
        QStringLiteral("; самые медленные клавиши будут в рамке, когда хоть одна будет нажата верно 20 раз.")))
        << window->KeyLegend->text().toStdString();
    EXPECT_EQ(window->Chart->chart()->series().at(1)->name(), "Скорость, среднее за 10 тренировок");
}

// The lead's case: two trainings of one morning. Over "всё время" the axis
// reads the times of that day and names the day once; over "7 дней" it spans
// the seven days up to now, one tick a day.
TEST_F(StatisticsWindowTest, TheTimeAxisReadsTheTimesOfOneDayOrTheDaysOfThePeriod)
{
    ScopedTimeZone zone("UTC0");
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        for (const std::int64_t ago : {30 * 60, 20 * 60}) {
            TrainingRecord training = Training(0, 100, 1);
            training.startedAt = training.endedAt = SecondsAgo(ago);
            store.Add(training);
        }
    }
    auto window = Open();
    window->show();
    const auto timeAxis = [&] {
        const auto axes = window->Chart->chart()->axes(Qt::Horizontal);
        EXPECT_EQ(axes.size(), 1);
        return qobject_cast<QCategoryAxis*>(axes.value(0));
    };
    const struct {
        TStatisticsWindow::Period period;
        std::int64_t from, to;  // seconds before Now
        const char* labels;
        const char* title;
    } rows[] = {
        {TStatisticsWindow::Period::Week, 7 * 24 * 3600, 0,
         "23.12 24.12 25.12 26.12 27.12 28.12 29.12", ""},
        {TStatisticsWindow::Period::Everything, 60 * 60, -10 * 60,
         "11:00 11:10 11:20 11:30 11:40 11:50 12:00 12:10", "29.12.2026"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.labels);
        window->ShowPeriod(row.period);
        QCategoryAxis* axis = timeAxis();
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->categoriesLabels().join(u' ').toStdString(), row.labels);
        EXPECT_EQ(axis->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
        EXPECT_DOUBLE_EQ(axis->min(), static_cast<double>(Now - row.from) * 1000);
        EXPECT_DOUBLE_EQ(axis->max(), static_cast<double>(Now - row.to) * 1000);
        EXPECT_EQ(axis->titleText().toStdString(), row.title);
    }
}

// Qt sizes a window by its layout's least size, counting each wrapped text as
// one line: at that size the legend ran over the keyboard.
TEST_F(StatisticsWindowTest, NothingOverlapsAtTheLeastSizeWhichFitsASmallScreen)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        TrainingRecord training = Training(1, 100, 3);
        for (const char* letter : {"а", "о", "л", "д", "в", "ы", "ф", "ж", "э", "п", "р", "е", "н", "г"})
            training.keys.push_back({Byte(letter), Byte(letter), 300, true});
        store.Add(training);
        training.user = Text(200, '\xC6');  // ЖЖЖ…
        store.Add(training);
    }
    auto window = Open();
    window->show();
    window->resize(window->minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(window->size(), window->minimumSize());
    // On a 1024x768 screen with room for a window frame and a panel.
    EXPECT_LE(window->width(), 1000);
    EXPECT_LE(window->height(), 700);
    // Nor does a long name widen it.
    EXPECT_EQ(Open(Text(200, '\xC6'))->minimumWidth(), window->minimumWidth());

    ExpectEveryPartWholeAndApart(*window);
}

// At 1024x768 the window covered the keyboard strip but its bottom row: it
// goes where the main window is, above the strip, the chart lower and the
// keyboard smaller as the height there asks.
TEST_F(StatisticsWindowTest, FitsTheAreaAboveTheStripOfA1024x768Screen)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        TrainingRecord training = Training(1, 100, 3);
        for (const char* letter : {"а", "о", "л", "д", "в", "ы", "ф", "ж", "э", "п", "р", "е", "н", "г"})
            for (int i = 0; i < KeyHeatMap::LeastTimedPresses + 1; ++i)
                training.keys.push_back({Byte(letter), Byte(letter), 300, true});
        store.Add(training);
    }
    auto window = Open();
    window->show();
    QApplication::processEvents();
    // The strip's 291 pixels off the bottom; a frame as openbox draws it.
    const QRect area(0, 0, 1024, 768 - TForm4::ClientHeight);
    const QMargins frame(1, 20, 1, 1);
    window->FitInto(area, frame);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(window->geometry().marginsAdded(frame)))
        << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "x"
        << window->height();
    EXPECT_LT(window->Keys->width(), KeyboardWidth);
    ExpectEveryPartWholeAndApart(*window);
    EXPECT_FALSE(window->Keys->SlowestKeys().empty());

    // Where there is room it stays as drawn at first, in the middle.
    const QRect large(0, 0, 1920, 1080 - TForm4::ClientHeight);
    window->FitInto(large, frame);
    EXPECT_EQ(window->Keys->width(), KeyboardWidth);
    EXPECT_NEAR(window->geometry().center().x(), large.center().x(), 1);
}

TEST_F(StatisticsWindowTest, CsvIsSavedWhereTheUserSaysAndAFailureIsShown)
{
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); }
    auto window = Open();
    QString suggested;
    window->SetSavePrompt([&](QWidget*, const QString& name) {
        suggested = name;
        return QString::fromStdString(dir.Path() + "/out.csv");
    });
    window->SaveCsv();
    EXPECT_EQ(suggested, "Статистика Тюлимон.csv");
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Read);
        EXPECT_EQ(dir.Read("out.csv"), TrainingsCsv(store, W("Тюлимон")));
    }

    std::filesystem::create_directory("taken.csv");
    window->SetSavePrompt([&](QWidget*, const QString&) { return QString::fromStdString(dir.Path() + "/taken.csv"); });
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    window->SaveCsv();
    EXPECT_TRUE(shown.startsWith("Не удалось сохранить файл " + QString::fromStdString(dir.Path()) + "/taken.csv: "))
        << shown.toStdString();
    EXPECT_TRUE(std::filesystem::is_directory("taken.csv"));
}

}  // namespace

namespace {

// The name the window suggests, taken as it stands by Qt's own save dialog:
// one file of that name, and the dialog willing to save it. A name in quotes
// was read as another file, a name past 255 bytes greyed out "Сохранить".
TEST_F(StatisticsWindowTest, TheSuggestedCsvNameIsSavedAsOneFileByQtsDialog)
{
    const std::string longName(150, '\xC6');  // ЖЖЖ…, 300 bytes in UTF-8
    for (const Text& user : {W("Иванов, \"Ваня\""), Text(longName), W("a/b\tc?*[x]"), W("\"Ваня\" \"Петя\"")}) {
        SCOPED_TRACE(cp1251::ToUtf8(user));
        {
            HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
            TrainingRecord training = Training(1, 100, 0);
            training.user = user;
            store.Add(training);
        }
        auto opened = Open(user);
        TStatisticsWindow& window = *opened;
        QString suggested;
        window.SetSavePrompt([&](QWidget*, const QString& name) {
            suggested = name;
            return QString();
        });
        window.SaveCsv();
        ASSERT_FALSE(suggested.isEmpty());
        EXPECT_TRUE(suggested.endsWith(QStringLiteral(".csv")));

        QFileDialog dialog(nullptr, QStringLiteral("Сохранить как CSV"), suggested, QStringLiteral("CSV (*.csv)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QApplication::processEvents();
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_TRUE(buttons->button(QDialogButtonBox::Save)->isEnabled());
        EXPECT_EQ(dialog.selectedFiles().join(u'|').toStdString(), dir.Path() + '/' + suggested.toStdString());
    }
}

}  // namespace

namespace {

// Typing must not wait for the statistics, nor the statistics for another
// program holding the file: the window is up at once and says it reads.
TEST_F(StatisticsWindowTest, ComesUpAtOnceSayingItReadsWhileAnotherProgramHoldsTheHistory)
{
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(HistoryFileName, &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    TStatisticsWindow window(keyboard, HistoryFileName, W("Тюлимон"), Now);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.Reading());
    EXPECT_EQ(window.Message(), TStatisticsWindow::ReadingMessage());
    EXPECT_FALSE(window.SaveButton->isEnabled());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    WaitUntilRead(window);
    EXPECT_EQ(window.Message(), "");
    EXPECT_TRUE(window.SaveButton->isEnabled());
}

// The clock was wrong once: a training dated months ahead is in no period,
// and neither stretches the week nor moves the average of the others.
TEST_F(StatisticsWindowTest, ATrainingDatedLaterCountsInAllTheTimeOnly)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        store.Add(Training(3, 100, 0));
        store.Add(Training(1, 200, 0));
        store.Add(Training(-90, 300, 0));
    }
    auto window = Open();
    window->show();
    const auto averages = [&] {
        auto* series = static_cast<QXYSeries*>(window->Chart->chart()->series().at(1));
        QStringList values;
        for (const QPointF& point : series->points())
            values << QString::number(point.y());
        return values.join(u' ').toStdString();
    };
    for (const auto period : {TStatisticsWindow::Period::Week, TStatisticsWindow::Period::Month}) {
        window->ShowPeriod(period);
        EXPECT_EQ(Points(*window), 2);
        const auto* time = qobject_cast<QCategoryAxis*>(window->Chart->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(time, nullptr);
        EXPECT_DOUBLE_EQ(time->max(), static_cast<double>(Now) * 1000) << "the period ends now";
        EXPECT_EQ(averages(), "100 150");
    }
    window->ShowPeriod(TStatisticsWindow::Period::Everything);
    EXPECT_EQ(Points(*window), 3);
    EXPECT_EQ(averages(), "100 150 200");
}

// Hundreds of trainings would be a solid band of points: one point a day,
// its mean, with the middle half of the day's speeds as a band.
TEST_F(StatisticsWindowTest, ManyTrainingsAreShownAsOnePointADayWithTheirSpread)
{
    ScopedTimeZone zone("UTC0");
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        sqlite3_exec(store.Handle(), "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        for (int day = 100; day >= 1; --day)
            for (const std::int64_t speed : {100, 200, 300}) {
                TrainingRecord training = Training(day, speed, 1);
                training.startedAt = training.endedAt = SecondsAgo(std::int64_t{day} * 24 * 3600 + speed * 60);
                store.Add(training);
            }
    }
    auto window = Open();
    window->show();
    window->ShowPeriod(TStatisticsWindow::Period::Month);
    EXPECT_EQ(Points(*window), 87) << "few enough to be shown one by one";
    EXPECT_EQ(window->Chart->chart()->series().size(), 3);
    window->ShowPeriod(TStatisticsWindow::Period::Everything);
    EXPECT_EQ(Points(*window), 100);
    const auto series = window->Chart->chart()->series();
    ASSERT_EQ(series.size(), 4);
    EXPECT_EQ(series.at(0)->name(), "Скорость, среднее за день, сим/мин");
    EXPECT_EQ(static_cast<QXYSeries*>(series.at(0))->at(0).y(), 200);
    auto* band = qobject_cast<QAreaSeries*>(series.at(3));
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->name(), "Скорость, средняя половина тренировок за день");
    EXPECT_EQ(band->upperSeries()->at(0).y(), 250);
    EXPECT_EQ(band->lowerSeries()->at(0).y(), 150);
}

// A median of a few presses says little: only keys pressed right often
// enough are framed, and the legend says how often.
TEST_F(StatisticsWindowTest, OnlyKeysWithEnoughTimedPressesAreFramedAsSlow)
{
    {
        TrainingRecord training = Training(1, 100, 0);
        training.keys.clear();
        for (int i = 0; i < KeyHeatMap::LeastTimedPresses; ++i) {
            training.keys.push_back({Byte("а"), Byte("а"), 300, true});
            training.keys.push_back({Byte("л"), Byte("л"), 400, true});
        }
        for (int i = 0; i < KeyHeatMap::LeastTimedPresses - 1; ++i)
            training.keys.push_back({Byte("ж"), Byte("ж"), 900, true});
        HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(training);
    }
    auto window = Open();
    // а's first press has no key before it: 19 timed presses, like ж's.
    EXPECT_EQ(window->Keys->SlowestKeys(), W("л"));
    EXPECT_TRUE(window->KeyLegend->text().endsWith(QStringLiteral(
        "; в рамке — 5 самых медленных клавиш из нажатых верно не меньше 20 раз, с медианой времени от "
        "предыдущего нажатия, мс.")))
        << window->KeyLegend->text().toStdString();
}

// A count of four digits or a named key made the line longer than the list:
// it was cut and the list scrolled sideways.
TEST_F(StatisticsWindowTest, ConfusionsOfAnyLengthAreReadWhole)
{
    {
        TrainingRecord training = Training(1, 100, 0);
        for (int i = 0; i < 1256; ++i)
            training.keys.push_back({Byte("р"), Byte("а"), 200, false});
        for (int i = 0; i < 1100; ++i)
            training.keys.push_back({KeyBackspace, Byte("щ"), 200, false});
        training.errors = 2356;
        HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(training);
    }
    auto window = Open();
    window->show();
    window->resize(window->minimumSize());
    QApplication::processEvents();
    QListWidget* list = window->ConfusionList;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "нужен Backspace — нажато «щ»: 1100 раз");
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "no scrolling sideways";
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < list->count(); ++i) {
        const QRect place = list->visualItemRect(list->item(i));
        const QRect needed = metrics.boundingRect(QRect(0, 0, place.width() - 8, 1000), Qt::TextWordWrap,
                                                  list->item(i)->text());
        EXPECT_LE(needed.height(), place.height()) << list->item(i)->text().toStdString();
        EXPECT_LE(place.right(), list->viewport()->width());
    }
}

// A name with no room to break made the sentence wider than the window: cut
// off on both sides.
TEST_F(StatisticsWindowTest, ALongNameLeavesTheSentenceWhole)
{
    auto window = Open(Text(200, '\xC6'));
    window->show();
    QApplication::processEvents();
    ASSERT_TRUE(window->Message().startsWith(QStringLiteral("У пользователя «Ж")));
    EXPECT_TRUE(window->Message().endsWith(QStringLiteral("пока нет ни одной тренировки: статистика появится после "
                                                          "первой.")));
    const QLabel* label = window->MessageLabel;
    for (const QString& word : window->Message().split(u' '))
        EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width())
            << word.toStdString();
}

}  // namespace

namespace {

// Trainings that wait to be written, and a file that takes none, are said
// above what the window shows: a user must not think them lost.
TEST_F(StatisticsWindowTest, SaysWhatWaitsToBeWrittenAndWhy)
{
    const auto waitBeside = [](int trainings) {
        HistoryStore waiting(WaitingPathFor(HistoryFileName), HistoryStore::Access::Write);
        for (int i = 0; i < trainings; ++i)
            waiting.Add(Training(0, 150, 0));
    };
    const struct {
        const char* what;
        std::function<void()> make;
        std::string writerNote;  // what the trainer's writer says (UTF-8)
        const char* message;     // the start of what is shown instead of the statistics, "" for them
        const char* note;        // "" for none
    } rows[] = {
        {"a good file", [] { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); },
         "", "", ""},
        {"two waiting beside a good file",
         [&] {
             HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0));
             waitBeside(2);
         },
         "", "",
         "2 тренировки ждут записи в History.db. Они будут записаны, как только файл сможет их принять."},
        {"one waiting beside a damaged file",
         [&] {
             MakeDamagedHistory();
             waitBeside(1);
         },
         "", "Файл истории History.db повреждён",
         "1 тренировка ждёт записи в History.db: файл повреждён. Они будут записаны, как только файл сможет их "
         "принять."},
        {"none yet, five waiting in the trainer's memory", [] {},
         "5 тренировок ждут записи в History.db: файл или его папка только для чтения",
         "У пользователя «Тюлимон» пока нет ни одной тренировки",
         "5 тренировок ждут записи в History.db: файл или его папка только для чтения. Они будут записаны, как только "
         "файл сможет их принять."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove_all(HistoryFileName);
        std::filesystem::remove_all(WaitingPathFor(HistoryFileName));
        row.make();
        StatisticsWrites writes;
        writes.waitingNote = [&] { return W(row.writerNote.c_str()); };
        TStatisticsWindow window(keyboard, HistoryFileName, W("Тюлимон"), Now, nullptr, writes);
        WaitUntilRead(window);
        window.show();
        EXPECT_EQ(window.Message().toStdString().substr(0, std::strlen(row.message)), row.message);
        EXPECT_EQ(window.FileNote->isVisible(), *row.note != 0);
        EXPECT_EQ(window.FileNote->text().toStdString(), row.note);
    }
}

// A file that may be read but not written still shows its statistics, and
// says that new trainings do not go in.
TEST_F(StatisticsWindowTest, AReadOnlyHistoryIsShownAndSaysSo)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); }
    std::filesystem::permissions(HistoryFileName, std::filesystem::perms::owner_read);
    auto window = Open();
    window->show();
    EXPECT_EQ(window->Message(), "");
    EXPECT_EQ(window->FileNote->text(), TStatisticsWindow::Explain(HistoryError::Problem::ReadOnly));
}

}  // namespace

namespace {

// All trainings, or those of one mode: the totals, the keyboard and the
// chart of that mode alone.
TEST_F(StatisticsWindowTest, ShowsAllTrainingsOrThoseOfOneMode)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        store.Add(Training(3, 100, 1));
        TrainingRecord words = Training(2, 200, 0);
        words.kind.mode = TrainingMode::Words;
        words.keys = {{Byte("ж"), Byte("ж"), 0, true}};
        store.Add(words);
        store.Add(Training(1, 300, 0));
    }
    auto window = Open();
    window->show();
    ASSERT_TRUE(window->ModeBox->isVisible());
    QStringList modes;
    for (int i = 0; i < window->ModeBox->count(); ++i)
        modes << window->ModeBox->itemText(i);
    EXPECT_EQ(modes.join(u'|').toStdString(), "все тренировки|буквы уровней|слова");
    EXPECT_EQ(Points(*window), 3);
    EXPECT_TRUE(window->TotalsLabel->text().startsWith(QStringLiteral("Тренировок: 3 ")));

    window->ModeBox->setCurrentIndex(2);
    EXPECT_EQ(Points(*window), 1);
    EXPECT_TRUE(window->TotalsLabel->text().startsWith(QStringLiteral("Тренировок: 1 ")));
    EXPECT_TRUE(window->TotalsLabel->text().contains(QStringLiteral("Лучшая скорость: 200 ")));
    window->ModeBox->setCurrentIndex(1);
    EXPECT_EQ(Points(*window), 2);
    EXPECT_TRUE(window->TotalsLabel->text().contains(QStringLiteral("Лучшая скорость: 300 ")));

    // One mode only: nothing to choose.
    std::filesystem::remove(HistoryFileName);
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 0)); }
    auto single = Open();
    single->show();
    EXPECT_FALSE(single->ModeBox->isVisible());
}

TEST_F(StatisticsWindowTest, TheCalendarShowsTheDaysPractisedTheGoalDaysAndTheStreaks)
{
    {
        HistoryStore store(HistoryFileName, HistoryStore::Access::Write);
        for (const int days : {0, 1, 2, 5, 6, 7, 8})
            store.Add(Training(days, 100, 0));
        // Two trainings of a minute each on the day before yesterday.
        store.Add(Training(2, 100, 0));
        SetUserSetting(store, W("Тюлимон"), practice_days::DailyGoalSetting, "2");
    }
    auto window = Open();
    EXPECT_EQ(window->Calendar->StreakLabel->text().toStdString(),
              "Дней подряд сейчас: 3 дня\nСамая длинная серия: 4 дня");
    const practice_days::Day today = practice_days::LocalDay(std::chrono::system_clock::from_time_t(Now));
    EXPECT_EQ(window->Calendar->Grid->DayText(today - std::chrono::days{2}).contains(QStringLiteral("цель достигнута")),
              true);
    EXPECT_EQ(window->Calendar->Grid->DayText(today).contains(QStringLiteral("цель достигнута")), false);
    EXPECT_TRUE(window->Calendar->Grid->DayText(today - std::chrono::days{3}).endsWith(QStringLiteral("тренировок не было")));
}

// The calendar is modal over the statistics, as they are over the main
// window, and opened from the top row by Tab and Space: asked to minimise,
// it stays up, and so does the rest of the trainer.
TEST_F(StatisticsWindowTest, TheCalendarIsNeverMinimisedAndKeepsTheTrainerUp)
{
    { HistoryStore(HistoryFileName, HistoryStore::Access::Write).Add(Training(1, 100, 2)); }
    QMainWindow main;
    QWidget strip;
    main.show();
    strip.show();
    WindowGroup group(&main, &strip);
    TStatisticsWindow window(keyboard, HistoryFileName, W("Тюлимон"), Now, &main);
    WaitUntilRead(window);
    window.show();
    auto* calendar = qobject_cast<QDialog*>(window.Calendar->window());
    ASSERT_NE(calendar, &window);
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.PeriodBox);
    QTest::keyClick(window.PeriodBox, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), window.CalendarButton) << "next along the top row";
    bool minimised = false;
    QTimer::singleShot(0, calendar, [&] {
        calendar->setWindowState(Qt::WindowMinimized);
        QApplication::processEvents();
        minimised = true;
        EXPECT_TRUE(calendar->isVisible());
        EXPECT_FALSE(calendar->windowState() & Qt::WindowMinimized);
        EXPECT_FALSE(main.windowState() & Qt::WindowMinimized) << "the main window stays in sight";
        EXPECT_TRUE(strip.isVisible());
        EXPECT_TRUE(window.isVisible());
        calendar->reject();
    });
    QTest::keyClick(window.CalendarButton, Qt::Key_Space);
    EXPECT_TRUE(minimised) << "the calendar opened modal from its button";
}

}  // namespace
