#include "ui/test_result/module/test_result_entry.h"
#include "ui/test_result/test_result_window.h"

extern "C" Q_DECL_EXPORT int StukoteiShowTestResult(QWidget* parent, const speed_test::TestReport* report)
{
    TTestResultWindow window(*report, parent);
    return window.exec();
}

// The declaration the trainer calls through must match the definition.
[[maybe_unused]] static constexpr ShowTestResultFunction CheckedEntry = &StukoteiShowTestResult;
