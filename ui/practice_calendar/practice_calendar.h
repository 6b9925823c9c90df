// The calendar of practice days: a year of days as small squares, weeks as
// columns with Monday at the top, each tinted by that day's minutes and
// framed when the day reached the daily goal, with the current and the
// longest streak of days practised named beside it.
#pragma once

#include "core/practice_days/practice_days.h"

#include <QWidget>
#include <array>
#include <vector>

class QLabel;

// The squares alone.
class PracticeCalendarGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int Square = 10;  // pixels
    static constexpr int Gap = 2;
    static constexpr int Pitch = Square + Gap;
    // The tints by TintLevel, from no practice to the most.
    static const std::array<QColor, practice_days::TintLevels> Tints;
    static const QColor GoalFrame;

    explicit PracticeCalendarGrid(QWidget* parent = nullptr);

    // The days practised (oldest first, each once) up to `today`; a goal of
    // 0 minutes marks no day.
    void SetDays(const std::vector<practice_days::DayTotal>& days, practice_days::Day today, std::int32_t goalMinutes);

    // A day's square in the widget, empty outside the year shown.
    QRect SquareOf(practice_days::Day day) const;
    // What a pointer held over the square tells.
    QString DayText(practice_days::Day day) const;
    // The months named above the squares, left to right: each over the week
    // its first day falls in, when the name before leaves room, and never
    // past the grid's right edge (a month begun in the last week).
    struct MonthName {
        int x;
        QString name;
    };
    std::vector<MonthName> MonthNames() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Shown {
        std::int64_t seconds = 0;
        std::int32_t trainings = 0;
    };
    std::optional<practice_days::Day> DayAt(QPoint point) const;
    const Shown& ShownOn(practice_days::Day day) const;

    practice_days::CalendarYear year;
    std::int32_t goalMinutes = 0;
    // One entry for each day of the year shown, from year.first.
    std::vector<Shown> shown;
    int left = 0;  // where the first column starts: after the weekdays' names
    int top = 0;   // and below the months'
};

class TPracticeCalendar : public QWidget {
    Q_OBJECT
public:
    explicit TPracticeCalendar(QWidget* parent = nullptr);

    void SetDays(const std::vector<practice_days::DayTotal>& days, practice_days::Day today, std::int32_t goalMinutes);

    PracticeCalendarGrid* Grid = nullptr;
    QLabel* StreakLabel = nullptr;
    QLabel* Legend = nullptr;
};

// "5 дней подряд", "1 день", "0 дней".
QString DaysText(std::int32_t days);
