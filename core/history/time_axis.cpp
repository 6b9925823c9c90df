#include "core/history/time_axis.h"

#include <algorithm>
#include <ctime>

namespace history {

namespace {

constexpr std::int64_t Minute = 60, Hour = 60 * Minute, Day = 24 * Hour;
// Trainings without a period are padded by a twentieth of their span, and
// by at least this, so that one training alone still gets an hour around it.
constexpr std::int64_t LeastPadding = 30 * Minute;

enum class Unit { Minute, Hour, Day, Month, Year };

struct Step {
    Unit unit;
    int count;
};

// From the finest up; the first that fits is taken.
constexpr Step Steps[] = {
    {Unit::Minute, 1},  {Unit::Minute, 2}, {Unit::Minute, 5}, {Unit::Minute, 10}, {Unit::Minute, 15},
    {Unit::Minute, 30}, {Unit::Hour, 1},   {Unit::Hour, 2},   {Unit::Hour, 3},    {Unit::Hour, 6},
    {Unit::Hour, 12},   {Unit::Day, 1},    {Unit::Day, 2},    {Unit::Day, 5},     {Unit::Day, 7},
    {Unit::Day, 14},    {Unit::Month, 1},  {Unit::Month, 2},  {Unit::Month, 3},   {Unit::Month, 6},
    {Unit::Year, 1},    {Unit::Year, 2},   {Unit::Year, 5},   {Unit::Year, 10},   {Unit::Year, 20},
    {Unit::Year, 50},   {Unit::Year, 100}, {Unit::Year, 1000},
};

// About how long a step is, so that a step with far too many ticks is passed
// over without making them.
std::int64_t NominalLength(Step step)
{
    switch (step.unit) {
    case Unit::Minute: return step.count * Minute;
    case Unit::Hour: return step.count * Hour;
    case Unit::Day: return step.count * Day;
    case Unit::Month: return step.count * 28 * Day;
    case Unit::Year: return step.count * 365 * Day;
    }
    return Day;
}

std::tm Local(std::int64_t unix)
{
    const std::time_t time = static_cast<std::time_t>(unix);
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

// The instant of a local time; fields out of range carry over (the 32nd day
// is the next month's first), and the time zone decides summer time.
std::int64_t FromLocal(std::tm local)
{
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local));
}

std::tm Midnight(std::int64_t unix)
{
    std::tm local = Local(unix);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    return local;
}

bool SameDate(std::int64_t a, std::int64_t b)
{
    const std::tm x = Local(a), y = Local(b);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

std::string Format(std::int64_t unix, const char* pattern)
{
    const std::tm local = Local(unix);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}

// The ticks of a step within [from, to], or more than MaxTimeTicks of them
// to say that the step is too fine.
std::vector<std::int64_t> Ticks(Step step, std::int64_t from, std::int64_t to)
{
    std::vector<std::int64_t> ticks;
    const auto full = [&] { return ticks.size() > static_cast<std::size_t>(MaxTimeTicks); };
    if (step.unit == Unit::Minute || step.unit == Unit::Hour) {
        const int minutes = step.unit == Unit::Hour ? step.count * 60 : step.count;
        // Whole local clock times, day by day, so that a day of summer time
        // changes keeps its ticks at the round hours.
        std::tm day = Midnight(from);
        for (std::int64_t start = FromLocal(day); start <= to && !full(); start = FromLocal(day)) {
            for (int minute = 0; minute < 24 * 60 && !full(); minute += minutes) {
                std::tm at = day;
                at.tm_hour = minute / 60;
                at.tm_min = minute % 60;
                const std::int64_t tick = FromLocal(at);
                if (tick >= from && tick <= to && (ticks.empty() || tick > ticks.back()))
                    ticks.push_back(tick);
            }
            ++day.tm_mday;
        }
        return ticks;
    }
    // Whole days, months or years, counted back from the last one in range.
    std::tm last = Midnight(to);
    if (step.unit == Unit::Month || step.unit == Unit::Year) {
        last.tm_mday = 1;
        if (step.unit == Unit::Year)
            last.tm_mon = 0;
        const int index = step.unit == Unit::Month ? last.tm_year * 12 + last.tm_mon : last.tm_year + 1900;
        const int over = (index % step.count + step.count) % step.count;
        (step.unit == Unit::Month ? last.tm_mon : last.tm_year) -= over;
    }
    for (int k = 0; !full(); ++k) {
        std::tm at = last;
        if (step.unit == Unit::Day)
            at.tm_mday -= k * step.count;
        else if (step.unit == Unit::Month)
            at.tm_mon -= k * step.count;
        else
            at.tm_year -= k * step.count;
        const std::int64_t tick = FromLocal(at);
        if (tick < from)
            break;
        if (tick <= to)
            ticks.push_back(tick);
    }
    std::reverse(ticks.begin(), ticks.end());
    return ticks;
}

}  // namespace

TimeAxis ChartTimeAxis(std::optional<int> periodDays, std::int64_t nowUnix, std::int64_t firstUnix,
                       std::int64_t lastUnix)
{
    if (firstUnix > lastUnix)
        std::swap(firstUnix, lastUnix);
    TimeAxis axis;
    if (periodDays) {
        // The period ends now: a training dated later is no reason to stretch it.
        axis.fromUnix = nowUnix - *periodDays * Day;
        axis.toUnix = nowUnix;
    } else {
        const std::int64_t padding = std::max((lastUnix - firstUnix) / 20, LeastPadding);
        axis.fromUnix = firstUnix - padding;
        axis.toUnix = lastUnix + padding;
        if (SameDate(firstUnix, lastUnix)) {
            // Kept within that day, so that its times need no date.
            std::tm next = Midnight(firstUnix);
            axis.fromUnix = std::max(axis.fromUnix, FromLocal(next));
            ++next.tm_mday;
            axis.toUnix = std::min(axis.toUnix, FromLocal(next) - 1);
        }
    }

    for (const Step step : Steps) {
        // Summer time makes a day an hour short: a tick or two to spare.
        if ((axis.toUnix - axis.fromUnix) / NominalLength(step) > MaxTimeTicks + 2)
            continue;
        const std::vector<std::int64_t> ticks = Ticks(step, axis.fromUnix, axis.toUnix);
        if (ticks.size() > static_cast<std::size_t>(MaxTimeTicks))
            continue;
        const char* pattern = "%Y";
        switch (step.unit) {
        case Unit::Minute:
        case Unit::Hour:
            if (SameDate(axis.fromUnix, axis.toUnix)) {
                pattern = "%H:%M";
                axis.title = Format(axis.fromUnix, "%d.%m.%Y");
            } else {
                pattern = "%d.%m %H:%M";
            }
            break;
        case Unit::Day:
            pattern = Local(axis.fromUnix).tm_year == Local(axis.toUnix).tm_year ? "%d.%m" : "%d.%m.%y";
            break;
        case Unit::Month: pattern = "%m.%Y"; break;
        case Unit::Year: break;
        }
        for (const std::int64_t tick : ticks) {
            std::string label = Format(tick, pattern);
            // Never two ticks alike, even where a summer time change repeats an hour.
            const bool seen = std::any_of(axis.ticks.begin(), axis.ticks.end(),
                                          [&](const TimeTick& earlier) { return earlier.label == label; });
            if (!seen)
                axis.ticks.push_back({tick, std::move(label)});
        }
        break;
    }
    return axis;
}

}  // namespace history
