// The result of a speed test, in a window of its own when the time is up:
// the figures with the rule that made the net speed, the speed over the test
// as a chart, the learner's earlier tests beside it, and the sheet to save.
// Built into a module with the chart library, like "Статистика".
#pragma once

#include "core/speed_test/test_report.h"

#include <QDialog>
#include <functional>

class QChartView;
class QLabel;
class QPushButton;

class TTestResultWindow : public QDialog {
    Q_OBJECT
public:
    explicit TTestResultWindow(speed_test::TestReport report, QWidget* parent = nullptr);

    // The save dialog's answer (empty: cancelled); unset, the real dialog.
    using SavePrompt = std::function<QString(QWidget* parent, const QString& suggested)>;
    void SetSavePrompt(SavePrompt prompt) { savePrompt = std::move(prompt); }

    // "Сохранить как PDF…".
    void SavePdf();

    QLabel* Heading = nullptr;
    QLabel* Figures = nullptr;
    QLabel* Earlier = nullptr;
    QChartView* Chart = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    speed_test::TestReport report;
    SavePrompt savePrompt;
};
