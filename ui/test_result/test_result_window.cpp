/*
 * Shows a finished test's report in a dialog and saves it as a PDF on request. The constructor
 * takes the report over and builds the tables and the chart from it once. SavePdf later passes the
 * same stored report to the result sheet functions, so the file holds the figures on screen.
 * Saving leaves the dialog open whether it succeeds or not; the close button ends it.
 */
#include "ui/test_result/test_result_window.h"

#include "ui/shell/fixed_dialog.h"
#include "ui/shell/qt_text.h"
#include "ui/test_result/result_sheet.h"
#include "ui/test_result/speed_chart.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace {

// Captions and values as a two-column table of plain text.
QLabel* LinesLabel(const std::vector<speed_test::ReportLine>& lines, QWidget* parent)
{
    QString rows;
    // Captions and values are escaped because the label reads them as HTML: a "<" in a name would
    // otherwise start a tag. Both go in with one arg call, so a "%2" in a caption is not filled in
    // by mistake.
    for (const speed_test::ReportLine& line : lines)
        rows += QStringLiteral("<tr><td>%1:</td><td style=\"padding-left:12px\"><b>%2</b></td></tr>")
                    .arg(ToQString(line.caption).toHtmlEscaped(), ToQString(line.value).toHtmlEscaped());
    auto* label = new QLabel(QStringLiteral("<table>%1</table>").arg(rows), parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TTestResultWindow::TTestResultWindow(speed_test::TestReport report, QWidget* parent)
    : QDialog(parent, ResizableDialogFlags), report(std::move(report))
{
    setWindowTitle(QStringLiteral("Результат проверки скорости"));
    auto* layout = new QVBoxLayout(this);
    // The parameter of the same name was moved from in the initializer list, so the member has to
    // be read through this-> throughout the constructor.
    Heading = LinesLabel(speed_test::ReportHeading(this->report), this);
    layout->addWidget(Heading);

    auto* middle = new QHBoxLayout;
    auto* result = new QGroupBox(QStringLiteral("Результат"), this);
    auto* resultLayout = new QVBoxLayout(result);
    Figures = LinesLabel(speed_test::ReportFigures(this->report), result);
    resultLayout->addWidget(Figures);
    middle->addWidget(result);
    auto* earlier = new QGroupBox(QStringLiteral("Прежние проверки"), this);
    auto* earlierLayout = new QVBoxLayout(earlier);
    Earlier = LinesLabel(speed_test::ReportEarlier(this->report.earlier), earlier);
    earlierLayout->addWidget(Earlier);
    // Keeps the earlier tests at the top when the box beside them is taller.
    earlierLayout->addStretch();
    middle->addWidget(earlier);
    layout->addLayout(middle);

    // The view takes ownership of the chart. With the only stretch factor in the layout, it gets
    // the extra height when the window grows.
    Chart = new QChartView(MakeSpeedChart(this->report.series, this->report.score.seconds), this);
    Chart->setRenderHint(QPainter::Antialiasing);
    Chart->setMinimumSize(560, 240);
    layout->addWidget(Chart, 1);

    auto* bottom = new QHBoxLayout;
    SaveButton = new QPushButton(QStringLiteral("Сохранить как PDF…"), this);
    // Without this, Enter would press the save button while it has the focus; now it goes to the
    // default button, which closes the window.
    SaveButton->setAutoDefault(false);
    bottom->addWidget(SaveButton);
    bottom->addStretch();
    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setDefault(true);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);

    connect(SaveButton, &QPushButton::clicked, this, &TTestResultWindow::SavePdf);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TTestResultWindow::SavePdf()
{
    const QString suggested = SuggestedSheetName(report);
    // Either way an empty answer means cancelled, and nothing is written or reported.
    const QString file = savePrompt ? savePrompt(this, suggested)
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить как PDF"),
                                                                   suggested, QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // An empty string means success; otherwise it is the reason, which goes into the warning
    // below.
    const QString failure = SaveResultSheet(report, file);
    if (failure.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    QStringLiteral("Не удалось сохранить файл %1: %2").arg(file, failure), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SaveFailure"));
    box.exec();
}
