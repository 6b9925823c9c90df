// Opens the speed test's result window from its module, loaded the first
// time it is wanted.
#pragma once

class QWidget;
namespace speed_test {
struct TestReport;
}

// Throws AppError when the module cannot be loaded.
void OpenTestResult(QWidget* parent, const speed_test::TestReport& report);
