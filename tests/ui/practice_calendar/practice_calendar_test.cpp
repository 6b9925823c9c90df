/*
 * Checks the practice calendar by feeding it day totals, a date for today and a goal in minutes,
 * then reading back its label texts, square positions and pixels. The fixture turns a fixed list
 * of trainings into totals, hands them over and shows the widget; colours are read from a picture
 * that Grab must take first. The remaining tests build their own calendar or bare grid for the
 * cases without practice, for the month names and for the word after a count of days.
 */
#include "ui/practice_calendar/practice_calendar.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace practice_days;

namespace {

Day D(const char* iso) { return StartDay(iso).value(); }

// Shares one calendar with a goal of 20 minutes, that is 1200 seconds. The seconds are chosen
// around that bound: 1200 on the 18th just reaches it, 1199 on the 20th just misses it, and the
// 22nd reaches it only as the sum 600 + 700 = 1300.
class PracticeCalendarTest : public ::testing::Test {
protected:
    PracticeCalendarTest()
    {
        // Tuesday 22.12.2026 is today; the 19th was missed.
        days = DailyTotals({{"2026-12-14T10:00:00+03:00", 300},
                            {"2026-12-15T10:00:00+03:00", 700},
                            {"2026-12-16T10:00:00+03:00", 1300},
                            {"2026-12-17T10:00:00+03:00", 2500},
                            {"2026-12-18T10:00:00+03:00", 1200},
                            {"2026-12-20T10:00:00+03:00", 1199},
                            {"2026-12-21T10:00:00+03:00", 0},
                            {"2026-12-22T08:00:00+03:00", 600},
                            {"2026-12-22T20:00:00+03:00", 700},
                            // Outside the year shown: counts for the longest streak only.
                            {"2024-03-01T10:00:00+03:00", 60}});
        calendar.SetDays(days, D("2026-12-22"), 20);
        // The size is taken after the days are set and before the widget is shown, so the picture
        // holds the whole calendar at the size it asks for.
        calendar.resize(calendar.sizeHint());
        calendar.show();
    }
    // Reads the last picture, not the live widget: after any change Grab has to run again. The
    // point is given in the grid's coordinates and is moved into the calendar's, which the picture
    // uses.
    QColor At(QPoint point) { return image.pixelColor(calendar.Grid->mapTo(&calendar, point)); }
    QColor Inside(const char* day) { return At(calendar.Grid->SquareOf(D(day)).center()); }
    // The top left pixel belongs to the frame on a day that reached the goal and to the plain tint
    // otherwise, while the centre shows the tint in both cases.
    QColor Corner(const char* day) { return At(calendar.Grid->SquareOf(D(day)).topLeft()); }
    void Grab() { image = calendar.grab().toImage(); }

    // Kept as a member so that a test can hand the same days over again with another goal.
    std::vector<DayTotal> days;
    TPracticeCalendar calendar;
    QImage image;
};

TEST_F(PracticeCalendarTest, TintsEachDayByItsMinutesAndFramesTheDaysOfTheGoal)
{
    Grab();
    const auto& tints = PracticeCalendarGrid::Tints;
    struct Row {
        const char* day;
        int tint;
        bool framed;
    };
    // The 21st has a training of 0 seconds and gets tint 1, not the 0 of a day without training
    // such as the 19th. The 18th is framed at exactly 1200 seconds and the 20th is not at 1199, so
    // the goal's bound is inclusive.
    for (const Row& row : {Row{"2026-12-14", 1, false}, Row{"2026-12-15", 2, false}, Row{"2026-12-16", 3, true},
                           Row{"2026-12-17", 4, true}, Row{"2026-12-18", 3, true}, Row{"2026-12-19", 0, false},
                           Row{"2026-12-20", 2, false}, Row{"2026-12-21", 1, false}, Row{"2026-12-22", 3, true},
                           Row{"2025-12-22", 0, false}}) {
        EXPECT_EQ(Inside(row.day), tints[static_cast<std::size_t>(row.tint)]) << row.day;
        EXPECT_EQ(Corner(row.day), row.framed ? PracticeCalendarGrid::GoalFrame : tints[static_cast<std::size_t>(row.tint)])
            << row.day;
    }
    // The rest of this week is not drawn.
    const QRect today = calendar.Grid->SquareOf(D("2026-12-22"));
    // One pitch below Tuesday the 22nd would be Wednesday the 23rd; a future day leaves the
    // window's own colour there and has a null rectangle.
    EXPECT_EQ(At(today.center() + QPoint(0, PracticeCalendarGrid::Pitch)), calendar.palette().color(QPalette::Window));
    EXPECT_TRUE(calendar.Grid->SquareOf(D("2026-12-23")).isNull());
    // Monday at the top, weeks as columns.
    EXPECT_EQ(calendar.Grid->SquareOf(D("2026-12-21")).top(), calendar.Grid->SquareOf(D("2025-12-22")).top());
    EXPECT_EQ(calendar.Grid->SquareOf(D("2026-12-21")).left(), calendar.Grid->SquareOf(D("2026-12-22")).left());
    // The 20th is a Sunday and ends its week, so the next day stands one column further right.
    EXPECT_EQ(calendar.Grid->SquareOf(D("2026-12-20")).left() + PracticeCalendarGrid::Pitch,
              calendar.Grid->SquareOf(D("2026-12-21")).left());
}

TEST_F(PracticeCalendarTest, NamesTheCurrentAndTheLongestStreak)
{
    // The current streak runs over the 20th, 21st and 22nd: a training of 0 seconds keeps it
    // alive, and the goal plays no part. The longest is the 14th to the 18th, cut off by the
    // missed 19th.
    EXPECT_EQ(calendar.StreakLabel->text().toStdString(), "Дней подряд сейчас: 3 дня\nСамая длинная серия: 5 дней");
    // 1300 seconds are 21 minutes and 40 seconds; the text drops the rest instead of rounding up
    // to 22.
    EXPECT_EQ(calendar.Grid->DayText(D("2026-12-22")).toStdString(), "22.12.2026: 21 мин, 2 тренировки, цель достигнута");
    EXPECT_EQ(calendar.Grid->DayText(D("2026-12-21")).toStdString(), "21.12.2026: 0 мин, 1 тренировка");
    EXPECT_EQ(calendar.Grid->DayText(D("2026-12-19")).toStdString(), "19.12.2026: тренировок не было");
}

TEST_F(PracticeCalendarTest, WithoutAGoalNoDayIsFramed)
{
    // A goal of 0 means that there is none, not one that every day reaches. The 17th with its 2500
    // seconds was framed under the goal of 20 and now shows its tint up to the corner.
    calendar.SetDays(days, D("2026-12-22"), 0);
    Grab();
    EXPECT_EQ(Corner("2026-12-17"), PracticeCalendarGrid::Tints[4]);
    EXPECT_FALSE(calendar.Legend->text().contains(QStringLiteral("цель")));
}

TEST(PracticeCalendarEmptyTest, AYearWithoutPracticeIsAllPale)
{
    TPracticeCalendar calendar;
    calendar.SetDays({}, D("2026-12-22"), 20);
    EXPECT_EQ(calendar.StreakLabel->text().toStdString(), "Дней подряд сейчас: 0 дней\nСамая длинная серия: 0 дней");
    calendar.resize(calendar.sizeHint());
    const QImage image = calendar.grab().toImage();
    // The first day of the grid, one in the middle and today stand for the year.
    for (const char* day : {"2025-12-22", "2026-06-01", "2026-12-22"})
        EXPECT_EQ(image.pixelColor(calendar.Grid->mapTo(&calendar, calendar.Grid->SquareOf(D(day)).center())),
                  PracticeCalendarGrid::Tints[0])
            << day;
}

TEST(PracticeCalendarEmptyTest, BeforeAnyDaysComeItNamesNoStreakAndItsColours)
{
    // As the statistics open it for a user with no training yet.
    TPracticeCalendar calendar;
    EXPECT_EQ(calendar.StreakLabel->text().toStdString(), "Дней подряд сейчас: 0 дней\nСамая длинная серия: 0 дней");
    EXPECT_TRUE(calendar.Legend->text().startsWith(QStringLiteral("Цвет дня"))) << calendar.Legend->text().toStdString();
}

TEST(PracticeCalendarMonthsTest, AreNamedOverTheirFirstWeekAndWithinTheGrid)
{
    // today: the month whose name stands last; its first day's column.
    const struct {
        const char* today;
        const char* lastName;
        const char* firstOfLast;
    } rows[] = {
        {"2026-12-22", "дек", "2026-12-01"},
        {"2027-01-01", "янв", "2027-01-01"},  // in the last column, the year just turned
        {"2027-02-01", "фев", "2027-02-01"},  // a Monday, alone in the last column
    };
    // The names' width depends on the font, so the bounds are measured with the grid's own metrics
    // rather than written as pixels.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.today);
        PracticeCalendarGrid grid;
        grid.SetDays({}, D(row.today), 0);
        const auto names = grid.MonthNames();
        ASSERT_FALSE(names.empty());
        const QFontMetrics metrics(grid.font());
        const auto& last = names.back();
        EXPECT_EQ(last.name.toStdString(), row.lastName);
        EXPECT_LE(last.x + metrics.horizontalAdvance(last.name), grid.sizeHint().width()) << "not cut at the edge";
        // A name at the right edge may have to start left of its column to fit; it must still
        // reach the right side of its month's first square, or it would label an earlier week.
        EXPECT_GE(last.x + metrics.horizontalAdvance(last.name), grid.SquareOf(D(row.firstOfLast)).right())
            << "still over its week";
        // Starts at the second name, as each is compared with the one before it: it must begin
        // beyond that one's right end.
        for (std::size_t i = 1; i < names.size(); ++i)
            EXPECT_GT(names[i].x, names[i - 1].x + metrics.horizontalAdvance(names[i - 1].name)) << "no overlap";
    }
}

// Russian picks the form by the last digit, except for 11 to 14: 21 takes that of 1, but 11 takes
// that of many.
TEST(DaysTextTest, TakesTheFormAfterTheCount)
{
    EXPECT_EQ(DaysText(1).toStdString(), "1 день");
    EXPECT_EQ(DaysText(3).toStdString(), "3 дня");
    EXPECT_EQ(DaysText(11).toStdString(), "11 дней");
    EXPECT_EQ(DaysText(21).toStdString(), "21 день");
}

}  // namespace
