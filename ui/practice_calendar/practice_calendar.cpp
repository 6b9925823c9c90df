/*
 * Shows a year of practice as a grid of tinted day squares, with streaks and a colour legend
 * around it. TPracticeCalendar::SetDays hands one list of day totals both to the grid and to the
 * streak count. The grid sorts the totals into `shown`, indexed by days since `year.first`, and
 * painting and tooltips read them back from there. SquareOf turns a day into pixels and DayAt does
 * the reverse, so the two must agree on the layout. Both constructors call SetDays with no days,
 * so `year` and `shown` are filled before the first paint.
 */
#include "ui/practice_calendar/practice_calendar.h"

#include "core/text/number_format.h"
#include "ui/shell/fonts.h"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QToolTip>
#include <algorithm>

using practice_days::CalendarYear;
using practice_days::Day;

namespace {

const char* const MonthCaptions[12] = {"янв", "фев", "мар", "апр", "май", "июн",
                                    "июл", "авг", "сен", "окт", "ноя", "дек"};
// Every other weekday is named, as on a wall calendar's margin.
const char* const WeekdayNames[CalendarYear::Rows] = {"Пн", "", "Ср", "", "Пт", "", ""};

// Each pattern must contain %1, which the count replaces; a form that is neither One nor Few takes
// `many`.
QString Counted(std::int64_t count, const char* one, const char* few, const char* many)
{
    const PluralForm form = RussianPluralForm(count);
    return QString::fromUtf8(form == PluralForm::One ? one : form == PluralForm::Few ? few : many).arg(count);
}

QString DateText(Day day)
{
    // Converting to a calendar date splits the day count into fields; day and month are
    // zero-padded, as in 05.03.2024.
    const std::chrono::year_month_day date{day};
    return QStringLiteral("%1.%2.%3")
        .arg(static_cast<unsigned>(date.day()), 2, 10, QLatin1Char('0'))
        .arg(static_cast<unsigned>(date.month()), 2, 10, QLatin1Char('0'))
        .arg(static_cast<int>(date.year()));
}

}  // namespace

// Indexed directly by TintLevel's result, so the order is part of the meaning and there must be
// one colour for each level.
const std::array<QColor, practice_days::TintLevels> PracticeCalendarGrid::Tints{
    QColor(0xEB, 0xED, 0xF0), QColor(0xC6, 0xE4, 0x8B), QColor(0x7B, 0xC9, 0x6F), QColor(0x23, 0x9A, 0x3B),
    QColor(0x19, 0x61, 0x27)};
const QColor PracticeCalendarGrid::GoalFrame(0x20, 0x20, 0x20);

QString DaysText(std::int32_t days) { return Counted(days, "%1 день", "%1 дня", "%1 дней"); }

PracticeCalendarGrid::PracticeCalendarGrid(QWidget* parent) : QWidget(parent)
{
    setFont(MakeFont(Face::Tahoma, 10, false));
    // Measured after setFont, since both margins depend on the font's size.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const char* name : WeekdayNames)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(name)));
    left = widest + 4;
    top = metrics.height() + 2;
    SetDays({}, practice_days::LocalDay(std::chrono::system_clock::now()), 0);
    setMouseTracking(false);
}

QSize PracticeCalendarGrid::sizeHint() const
{
    // The last column and row have no gap after them, hence the subtraction: 7 rows take 7 * 12 -
    // 2 = 82 pixels.
    return {left + CalendarYear::Columns * Pitch - Gap, top + CalendarYear::Rows * Pitch - Gap};
}

void PracticeCalendarGrid::SetDays(const std::vector<practice_days::DayTotal>& days, Day today,
                                   std::int32_t goalMinutes)
{
    year = practice_days::CalendarYearEnding(today);
    this->goalMinutes = goalMinutes;
    // Both end days count, hence the + 1: a difference of 364 days needs 365 entries. Assigning
    // also clears the totals of the previous call.
    shown.assign(static_cast<std::size_t>((today - year.first).count() + 1), Shown{});
    for (const practice_days::DayTotal& total : days) {
        // Days outside the range would index past either end of `shown`.
        if (total.day < year.first || total.day > today)
            continue;
        Shown& entry = shown[static_cast<std::size_t>((total.day - year.first).count())];
        // Added rather than assigned, so a day listed twice would show its sum.
        entry.seconds += total.seconds;
        entry.trainings += total.trainings;
    }
    update();
}

const PracticeCalendarGrid::Shown& PracticeCalendarGrid::ShownOn(Day day) const
{
    // There is no range check: the day must lie between `year.first` and the `today` last given to
    // SetDays. DayText tests CellOf first, and paintEvent walks only the year's own days.
    return shown[static_cast<std::size_t>((day - year.first).count())];
}

QRect PracticeCalendarGrid::SquareOf(Day day) const
{
    const auto cell = year.CellOf(day);
    if (!cell)
        return {};
    return {left + cell->column * Pitch, top + cell->row * Pitch, Square, Square};
}

std::optional<Day> PracticeCalendarGrid::DayAt(QPoint point) const
{
    if (point.x() < left || point.y() < top)
        return std::nullopt;
    const int column = (point.x() - left) / Pitch;
    const int row = (point.y() - top) / Pitch;
    if (column >= CalendarYear::Columns || row >= CalendarYear::Rows)
        return std::nullopt;
    // Days run down each column, then on to the next. A point 30 pixels right of `left` and 14
    // below `top` is in column 30 / 12 = 2, row 14 / 12 = 1, so 15 days after the first.
    const Day day = year.first + std::chrono::days{column * 7 + row};
    // Rejects the 2-pixel gaps between squares, and cells with no day in the year, whose rectangle
    // is empty and contains no point.
    if (!SquareOf(day).contains(point))
        return std::nullopt;
    return day;
}

QString PracticeCalendarGrid::DayText(Day day) const
{
    if (!year.CellOf(day))
        return {};
    const Shown& entry = ShownOn(day);
    // Tests the trainings, not the seconds, so a very short training still counts as practice.
    if (entry.trainings == 0)
        return QStringLiteral("%1: тренировок не было").arg(DateText(day));
    QString text = QStringLiteral("%1: %2, %3")
                       .arg(DateText(day), QStringLiteral("%1 мин").arg(practice_days::Minutes(entry.seconds)),
                            Counted(entry.trainings, "%1 тренировка", "%1 тренировки", "%1 тренировок"));
    // Compared in seconds, not in the minutes displayed: a goal of 20 needs 1200 seconds.
    // paintEvent frames days by the same condition, so change both together.
    if (goalMinutes > 0 && entry.seconds >= std::int64_t{goalMinutes} * 60)
        text += QStringLiteral(", цель достигнута");
    return text;
}

std::vector<PracticeCalendarGrid::MonthName> PracticeCalendarGrid::MonthNames() const
{
    const QFontMetrics metrics(font());
    const int right = sizeHint().width();
    std::vector<MonthName> names;
    int freeFrom = left;
    for (Day day = year.first; day <= year.today; day += std::chrono::days{1}) {
        const std::chrono::year_month_day date{day};
        if (date.day() != std::chrono::day{1})
            continue;
        const QString name = QString::fromUtf8(MonthCaptions[static_cast<unsigned>(date.month()) - 1]);
        // A name that would run past the right edge is shifted left: one 20 pixels wide over the
        // last 10-pixel square moves 10 pixels.
        const int x = std::min(SquareOf(day).x(), right - metrics.horizontalAdvance(name));
        // Days come in ascending order, so one running limit is enough to prevent overlap. A name
        // that doesn't fit is dropped and leaves the limit as it was.
        if (x >= freeFrom) {
            names.push_back({x, name});
            freeFrom = x + metrics.horizontalAdvance(name) + Gap * 2;
        }
    }
    return names;
}

void PracticeCalendarGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    for (int row = 0; row < CalendarYear::Rows; ++row)
        painter.drawText(0, top + row * Pitch + Square - 1, QString::fromUtf8(WeekdayNames[row]));

    for (const MonthName& month : MonthNames())
        painter.drawText(month.x, metrics.ascent(), month.name);

    const std::int64_t goalSeconds = std::int64_t{goalMinutes} * 60;
    for (Day day = year.first; day <= year.today; day += std::chrono::days{1}) {
        const QRect square = SquareOf(day);
        // Squares outside the area being repainted are skipped.
        if (!event->rect().intersects(square))
            continue;
        const Shown& entry = ShownOn(day);
        painter.fillRect(square, Tints[static_cast<std::size_t>(practice_days::TintLevel(entry.seconds, entry.trainings > 0))]);
        if (goalMinutes > 0 && entry.trainings > 0 && entry.seconds >= goalSeconds) {
            // The pen stays changed for the rest of the paint, which is why all the text is drawn
            // before this loop.
            painter.setPen(GoalFrame);
            // A 1-pixel frame on the square's own edge.
            painter.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }
}

bool PracticeCalendarGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The square is passed as the tooltip's area, so Qt hides the text once the pointer leaves
        // that day.
        if (const auto day = DayAt(help->pos()))
            QToolTip::showText(help->globalPos(), DayText(*day), this, SquareOf(*day));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

TPracticeCalendar::TPracticeCalendar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    Grid = new PracticeCalendarGrid(this);
    column->addWidget(Grid);
    Legend = new QLabel(this);
    Legend->setTextFormat(Qt::PlainText);
    Legend->setWordWrap(true);
    // Needs the grid built first: its width limits the legend, which wraps beneath it instead of
    // widening the column.
    Legend->setMaximumWidth(Grid->sizeHint().width());
    column->addWidget(Legend);
    layout->addLayout(column);
    StreakLabel = new QLabel(this);
    StreakLabel->setTextFormat(Qt::PlainText);
    StreakLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(StreakLabel, 1);
    // A user without trainings gets no days at all: the year stands empty,
    // with its streaks and legend, not blank.
    SetDays({}, practice_days::LocalDay(std::chrono::system_clock::now()), 0);
}

void TPracticeCalendar::SetDays(const std::vector<practice_days::DayTotal>& days, Day today,
                                std::int32_t goalMinutes)
{
    Grid->SetDays(days, today, goalMinutes);
    // Counted from the whole list, including days the grid leaves out, so a streak is not cut at
    // the start of the year shown.
    const practice_days::Streaks streaks = practice_days::StreaksOf(days, today);
    StreakLabel->setText(QStringLiteral("Дней подряд сейчас: %1\nСамая длинная серия: %2")
                             .arg(DaysText(streaks.current), DaysText(streaks.longest)));
    // The limits are written out by hand, while the tints come from TintLevel; a change to its
    // steps must be repeated here.
    QString legend = QStringLiteral("Цвет дня — минуты практики: меньше 10, до 20, до 40, 40 и больше.");
    if (goalMinutes > 0)
        legend += QStringLiteral(" В рамке — дни, когда цель (%1 мин) достигнута.").arg(goalMinutes);
    Legend->setText(legend);
}
