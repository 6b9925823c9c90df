/*
 * Turns a series of speeds into a line chart with a time axis and a speed axis, scaled to the
 * test's length and its fastest step.
 */
#include "ui/test_result/speed_chart.h"

#include "core/speed_test/speed_test.h"

#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>

QChart* MakeSpeedChart(const std::vector<std::int64_t>& series, std::int32_t seconds)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Скорость по 10 секунд, зн/мин"));
    chart->legend()->hide();
    auto* line = new QLineSeries;
    line->setName(QStringLiteral("Скорость, зн/мин"));
    std::int64_t top = 0;
    for (std::size_t step = 0; step < series.size(); ++step) {
        // The last step may be cut short: with ten-second steps, a 25-second test has its points
        // at 10, 20 and 25.
        const auto end = std::min<std::int64_t>(std::int64_t(step + 1) * speed_test::SeriesStepSeconds, seconds);
        line->append(static_cast<double>(end), static_cast<double>(series[step]));
        top = std::max(top, series[step]);
    }
    chart->addSeries(line);
    auto* time = new QValueAxis;
    time->setTitleText(QStringLiteral("секунды"));
    time->setRange(0, seconds);
    time->setLabelFormat(QStringLiteral("%d"));
    // A tick a minute, or every ten seconds in a one-minute test.
    time->setTickType(QValueAxis::TicksDynamic);
    time->setTickAnchor(0);
    time->setTickInterval(seconds <= 60 ? 10 : 60);
    auto* speed = new QValueAxis;
    speed->setTitleText(QStringLiteral("зн/мин"));
    // A tenth of headroom above the peak, and at least 10, so that an empty or all-zero series
    // still has a range.
    speed->setRange(0, std::max<double>(10, static_cast<double>(top) * 1.1));
    speed->setLabelFormat(QStringLiteral("%d"));
    speed->applyNiceNumbers();
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(speed, Qt::AlignLeft);
    // attachAxis works only once the series and the axes belong to the chart.
    line->attachAxis(time);
    line->attachAxis(speed);
    return chart;
}
