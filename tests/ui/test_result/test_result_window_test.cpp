/*
 * Checks how one finished speed test is shown in its window, saved as a PDF sheet and named as a
 * file. The tests start from one fixed report, so each expected figure can be worked out from its
 * numbers. The saved sheet is read back with command-line tools, which the machine must have for
 * that test to pass. A lambda stands in for the file dialog and has to be set before SavePdf runs,
 * as its answer decides where the sheet goes.
 */
#include "support/temp_dir.h"
#include "ui/test_result/result_sheet.h"
#include "ui/test_result/test_result_window.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <gtest/gtest.h>

#include <filesystem>

using namespace speed_test;

namespace {

// A one-minute test on words: 250 characters, 10 errors, 3 corrections,
// after two earlier tests.
TestReport Report()
{
    TestReport report;
    report.user = W("Тюлимон");
    report.startedAt = "2026-12-22T09:05:41+03:00";
    report.material = Material::Words;
    // Net speed is 250 characters less 10 for each of the 10 errors, 150 in the one minute; the 3
    // corrections take nothing off.
    report.score = ScoreTest(60, {250, 10, 3});
    // One speed for each ten seconds. Their mean, 1500 / 6 = 250, agrees with the score above, so
    // keep the two in step when changing either.
    report.series = {300, 240, 270, 210, 240, 240};
    report.earlier = SummariseTests({{"2026-12-20T10:00:00+03:00", 60, 200, 5}, {"2026-12-21T10:00:00+03:00", 180, 600, 3}});
    return report;
}

// What a tool of poppler-utils prints of a file; fails the test if it cannot run.
QString Poppler(const char* tool, const QStringList& arguments)
{
    QProcess process;
    process.start(QString::fromLatin1(tool), arguments);
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << tool;
    EXPECT_EQ(process.exitCode(), 0) << tool << ": " << process.readAllStandardError().toStdString();
    // Decoded as UTF-8 because the callers look for Cyrillic text in it.
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST(TestResultWindowTest, ShowsTheFiguresByTheNamedRuleTheChartAndTheEarlierTests)
{
    TTestResultWindow window(Report());
    window.show();
    const QString heading = window.Heading->text();
    for (const char* part : {"Тюлимон", "22.12.2026 09:05", "1 мин", "слова"})
        EXPECT_TRUE(heading.contains(QString::fromUtf8(part))) << part;
    const QString figures = window.Figures->text();
    for (const char* part : {"Скорость без вычетов", "<b>250 зн/мин</b>", "Ошибки:</td><td style=\"padding-left:12px\"><b>10</b>",
                             "96,1 %", "Чистая скорость:</td><td style=\"padding-left:12px\"><b>150 зн/мин</b>",
                             "минус 10 знаков за каждую ошибку"})
        EXPECT_TRUE(figures.contains(QString::fromUtf8(part))) << part;
    // Earlier nets: 150 and (600 - 30) / 3 = 190.
    const QString earlier = window.Earlier->text();
    // The average counts each test once: (150 + 190) / 2 = 170. Weighted by length it would be 720
    // / 4 = 180, so the figure tells the two ways apart.
    for (const char* part : {"2 проверки", "<b>190 зн/мин</b>", "Последняя:</td><td style=\"padding-left:12px\"><b>190",
                             "Средняя:</td><td style=\"padding-left:12px\"><b>170 зн/мин"})
        EXPECT_TRUE(earlier.contains(QString::fromUtf8(part))) << part;

    const auto series = window.Chart->chart()->series();
    // Must stop the test here, as front() of an empty list is undefined.
    ASSERT_EQ(series.size(), 1);
    const QList<QPointF> points = static_cast<QLineSeries*>(series.front())->points();
    ASSERT_EQ(points.size(), 6);
    // A point stands at the end of its ten seconds, so the six run from 10 to 60 and none lies at
    // 0.
    EXPECT_EQ(points.front(), QPointF(10, 300));
    EXPECT_EQ(points.back(), QPointF(60, 240));
    EXPECT_EQ(window.SaveButton->text(), QString::fromUtf8("Сохранить как PDF…"));
}

TEST(TestResultWindowTest, SavesAOnePageSheetThatHoldsTheFigures)
{
    WorkingDirectory dir;
    TTestResultWindow window(Report());
    QString suggested;
    const QString file = QString::fromStdString(dir.Path() + "/sheet.pdf");
    window.SetSavePrompt([&](QWidget*, const QString& name) {
        suggested = name;
        return file;
    });
    window.SavePdf();
    EXPECT_EQ(suggested, QString::fromUtf8("Проверка скорости Тюлимон 2026-12-22.pdf"));
    ASSERT_TRUE(std::filesystem::exists(file.toStdString()));

    const QString info = Poppler("pdfinfo", {file});
    // The line break in the pattern keeps 10 or 12 pages from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QString::fromUtf8("Проверка скорости: Тюлимон"))) << info.toStdString();
    // The dash sends the text to standard output instead of a file beside the sheet.
    const QString text = Poppler("pdftotext", {file, QStringLiteral("-")});
    for (const char* part : {"Проверка скорости набора", "Тюлимон", "22.12.2026 09:05", "1 мин", "слова",
                             "250 зн/мин", "Ошибки:", "96,1 %", "Чистая скорость:", "150 зн/мин",
                             "минус 10 знаков за каждую ошибку", "Скорость по 10 секунд", "190 зн/мин", "170 зн/мин"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

TEST(TestResultWindowTest, ASheetThatCannotBeWrittenIsSaidAndLeavesWhatWasThere)
{
    WorkingDirectory dir;
    // A directory under the sheet's name makes the write fail whatever rights the user running the
    // test has.
    std::filesystem::create_directory("taken.pdf");
    TTestResultWindow window(Report());
    window.SetSavePrompt([&](QWidget*, const QString&) { return QString::fromStdString(dir.Path() + "/taken.pdf"); });
    QString shown;
    // Queued before SavePdf, which does not return while the message box is open: the timer fires
    // in the box's own event loop, notes its text and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    window.SavePdf();
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Не удалось сохранить файл ") + QString::fromStdString(dir.Path()) +
                                 "/taken.pdf: "))
        << shown.toStdString();
    EXPECT_TRUE(std::filesystem::is_directory("taken.pdf"));

    // Cancelled: nothing is written and nothing asked.
    window.SetSavePrompt([](QWidget*, const QString&) { return QString(); });
    // No timer waits to close a box this time, so a message here would hold the test up.
    window.SavePdf();
    // The one entry is the directory made above, so neither attempt left a partial file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SuggestedSheetNameTest, NoSlashOfTheNamePicksAnotherFolder)
{
    TestReport report = Report();
    report.user = W("../../etc/x");
    // Each slash becomes an underscore while the dots stay, which leaves one plain file name.
    EXPECT_EQ(SuggestedSheetName(report), QString::fromUtf8("Проверка скорости .._.._etc_x 2026-12-22.pdf"));
}

}  // namespace
