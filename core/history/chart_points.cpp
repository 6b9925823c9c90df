/*
 * Turns a time-ordered history of trainings into chart points: it averages the speeds, keeps the
 * trainings of the period, picks a grouping that suits the number of points allowed, then folds
 * each run of one group into a point. The counting pass and the folding pass both compare the
 * numbers from GroupOf, so they agree on where a group ends. Days, weeks and months follow the
 * local time zone.
 */
#include "core/history/chart_points.h"

#include <algorithm>
#include <ctime>
#include <numeric>

namespace history {

namespace {

constexpr std::int64_t Day = 24 * 60 * 60;

// The local calendar day of an instant, counted from 1 January 1970.
std::int64_t LocalDay(std::int64_t unix)
{
    const std::time_t time = static_cast<std::time_t>(unix);
    std::tm local{};
    localtime_r(&time, &local);
    // The local date is read back as if it were UTC, so each midnight is a whole multiple of Day
    // and a summer time change cannot shift the day number.
    std::tm date{};
    date.tm_year = local.tm_year;
    date.tm_mon = local.tm_mon;
    date.tm_mday = local.tm_mday;
    const std::int64_t midnight = static_cast<std::int64_t>(timegm(&date));
    return midnight >= 0 ? midnight / Day : (midnight - Day + 1) / Day;
}

std::int64_t GroupOf(Grouping grouping, std::int64_t unix)
{
    const std::int64_t day = LocalDay(unix);
    switch (grouping) {
    case Grouping::Training: return unix;
    case Grouping::Day: return day;
    // 1 January 1970 was a Thursday: weeks from Monday.
    case Grouping::Week: return day + 3 >= 0 ? (day + 3) / 7 : (day + 3 - 6) / 7;
    // Months run on across years so that neighbours differ by one: January 1970 gives 70 * 12 + 0
    // = 840.
    case Grouping::Month: {
        const std::time_t time = static_cast<std::time_t>(unix);
        std::tm local{};
        localtime_r(&time, &local);
        return std::int64_t{local.tm_year} * 12 + local.tm_mon;
    }
    }
    return day;
}

// The value below which a share `q` of the sorted values lies, between
// neighbours where it falls between them.
double Quantile(const std::vector<double>& sorted, double q)
{
    // Four values and a q of 0.25 give place 0.75, three quarters of the way from the first value
    // to the second. The list must not be empty, or size() - 1 wraps around.
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

}  // namespace

std::optional<int> PeriodDays(ChartPeriod period)
{
    switch (period) {
    case ChartPeriod::Week: return 7;
    case ChartPeriod::Month: return 30;
    case ChartPeriod::Everything: return std::nullopt;
    }
    return std::nullopt;
}

ChartPoints ChartOf(const std::vector<TrainingPoint>& history, ChartPeriod period, std::int64_t nowUnix,
                    std::size_t maxPoints)
{
    std::vector<double> speeds;
    speeds.reserve(history.size());
    for (const TrainingPoint& training : history)
        speeds.push_back(static_cast<double>(training.speed));
    // Taken over the whole history, not just the period, so the first trainings shown can still
    // draw on earlier ones.
    const std::vector<double> means = MovingAverage(speeds, AverageWindow);

    // The trainings of the period, by their places in the history.
    std::vector<std::size_t> shown;
    const std::optional<int> days = PeriodDays(period);
    for (std::size_t i = 0; i < history.size(); ++i) {
        const std::int64_t at = history[i].startedUnix;
        if (!days || (at >= nowUnix - *days * Day && at <= nowUnix))
            shown.push_back(i);
    }

    ChartPoints chart;
    // Counts the changes of group among the shown trainings and stops once past maxPoints, since
    // only whether they fit matters.
    const auto groupCount = [&](Grouping grouping) {
        std::size_t count = 0;
        std::int64_t last = 0;
        for (std::size_t k = 0; k < shown.size() && count <= maxPoints; ++k) {
            const std::int64_t group = GroupOf(grouping, history[shown[k]].startedUnix);
            count += k == 0 || group != last;
            last = group;
        }
        return count;
    };
    if (shown.size() > maxPoints) {
        // Month stands when neither days nor weeks fit; it is not counted itself.
        chart.grouping = Grouping::Month;
        for (const Grouping finer : {Grouping::Day, Grouping::Week})
            if (groupCount(finer) <= maxPoints) {
                chart.grouping = finer;
                break;
            }
    }

    // The history is in time order, so each group's trainings follow one another.
    for (std::size_t k = 0; k < shown.size();) {
        const std::int64_t group = GroupOf(chart.grouping, history[shown[k]].startedUnix);
        std::size_t end = k + 1;
        // Trainings of one second stay apart while each is a point of its own.
        while (chart.grouping != Grouping::Training && end < shown.size() &&
               GroupOf(chart.grouping, history[shown[end]].startedUnix) == group)
            ++end;
        std::vector<double> groupSpeeds;
        double sumErrors = 0;
        long double sumStarts = 0;
        for (std::size_t j = k; j < end; ++j) {
            groupSpeeds.push_back(speeds[shown[j]]);
            sumErrors += history[shown[j]].errors;
            sumStarts += static_cast<long double>(history[shown[j]].startedUnix);
        }
        const auto count = static_cast<double>(end - k);
        ChartPoint point;
        point.trainings = static_cast<int>(end - k);
        point.unix = static_cast<std::int64_t>(sumStarts / static_cast<long double>(end - k));
        point.speed = std::accumulate(groupSpeeds.begin(), groupSpeeds.end(), 0.0) / count;
        point.errors = sumErrors / count;
        std::sort(groupSpeeds.begin(), groupSpeeds.end());
        // The middle half of the group's speeds lies between these two; a group of one training
        // has both equal to its speed.
        point.speedLow = Quantile(groupSpeeds, 0.25);
        point.speedHigh = Quantile(groupSpeeds, 0.75);
        // The moving average as it stood at the group's last training, not a mean of the averages
        // within it.
        point.averageSpeed = means[shown[end - 1]];
        chart.points.push_back(point);
        k = end;
    }
    return chart;
}

}  // namespace history
