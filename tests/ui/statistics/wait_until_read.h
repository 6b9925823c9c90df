// The statistics window reads the history on a thread of its own: a test
// waits until what it read has arrived, and the check of the file's pages
// has answered.
#pragma once

#include "ui/statistics/statistics_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

inline void WaitUntilRead(const TStatisticsWindow& window)
{
    QDeadlineTimer patience(std::chrono::seconds(30));
    while ((window.Reading() || window.CheckingPages()) && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window.Reading());
    EXPECT_FALSE(window.CheckingPages());
}
