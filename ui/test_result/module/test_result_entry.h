// How the trainer finds the speed test's result window in its module: a file
// beside the trainer's executable and one C function in it. Only this header
// is shared; the chart library never reaches the trainer's start-up.
#pragma once

class QWidget;
namespace speed_test {
struct TestReport;
}

inline constexpr const char* TestResultModuleFile = "stukotei-test-result.so";
inline constexpr const char* TestResultEntryName = "StukoteiShowTestResult";

// Shows the window modally.
using ShowTestResultFunction = int (*)(QWidget* parent, const speed_test::TestReport* report);
