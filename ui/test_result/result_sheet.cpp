/*
 * Lays a speed test's report out on an A4 page and writes it as a PDF. ResultSheetPdf draws into
 * memory, going down the page with a running y that each block starts from and moves on.
 * SaveResultSheet puts those bytes into a file, and SuggestedSheetName makes the name to offer for
 * it. Positions are device pixels at Dpi, so the writer gets its resolution before the painter
 * starts.
 */
#include "ui/test_result/result_sheet.h"

#include "ui/shell/fonts.h"
#include "ui/shell/qt_text.h"
#include "ui/test_result/speed_chart.h"

#include <QBuffer>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtCharts/QChart>

#include <memory>

namespace {

constexpr int Dpi = 300;

int Mm(double mm) { return static_cast<int>(mm / 25.4 * Dpi + 0.5); }

// Caption and value side by side; returns the y below them.
int DrawLines(QPainter& painter, const std::vector<speed_test::ReportLine>& lines, int x, int valueX, int y)
{
    const int step = painter.fontMetrics().lineSpacing();
    for (const speed_test::ReportLine& line : lines) {
        // drawText takes the baseline, so the ascent is added to let y stay the top of the line.
        painter.drawText(x, y + painter.fontMetrics().ascent(), ToQString(line.caption) + QLatin1Char(':'));
        painter.drawText(valueX, y + painter.fontMetrics().ascent(), ToQString(line.value));
        y += step;
    }
    return y;
}

}  // namespace

QByteArray ResultSheetPdf(const speed_test::TestReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // At the end of this block the painter goes first and the writer after it, which completes
        // the PDF; the buffer has to stay open until then.
        QPdfWriter writer(&buffer);
        writer.setResolution(Dpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                         QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Проверка скорости: %1").arg(ToQString(report.user)));
        writer.setCreator(QStringLiteral("Стукотей"));
        QPainter painter(&writer);
        const int width = painter.device()->width();
        // Point sizes: the writer's resolution scales them.
        QFont title = MakeFont(Face::Tahoma, 24, true);
        title.setPointSize(18);
        QFont body = MakeFont(Face::Tahoma, 15, false);
        body.setPointSize(10);
        QFont strong = body;
        strong.setBold(true);

        painter.setFont(title);
        int y = 0;
        painter.drawText(0, y + painter.fontMetrics().ascent(), QStringLiteral("Проверка скорости набора"));
        y += painter.fontMetrics().lineSpacing() + Mm(4);
        painter.setFont(body);
        const int valueX = Mm(50);
        y = DrawLines(painter, speed_test::ReportHeading(report), 0, valueX, y) + Mm(5);
        painter.setFont(strong);
        painter.drawText(0, y + painter.fontMetrics().ascent(), QStringLiteral("Результат"));
        y += painter.fontMetrics().lineSpacing();
        painter.setFont(body);
        y = DrawLines(painter, speed_test::ReportFigures(report), 0, valueX, y) + Mm(5);

        // The chart drawn by its scene, in the sheet's own resolution.
        const QRect chartArea(0, y, width, Mm(80));
        {
            // The scene takes ownership of the chart in addItem and deletes it with itself. render
            // keeps the proportions, so the 560 by 250 picture is scaled into the area, not
            // stretched.
            QGraphicsScene scene;
            QChart* chart = MakeSpeedChart(report.series, report.score.seconds);
            scene.addItem(chart);
            chart->setGeometry(QRectF(0, 0, 560, 250));
            scene.render(&painter, chartArea, QRectF(0, 0, 560, 250));
        }
        y = chartArea.bottom() + Mm(5);

        painter.setFont(strong);
        painter.drawText(0, y + painter.fontMetrics().ascent(), QStringLiteral("Прежние проверки"));
        y += painter.fontMetrics().lineSpacing();
        painter.setFont(body);
        DrawLines(painter, speed_test::ReportEarlier(report.earlier), 0, valueX, y);
    }
    buffer.close();
    return bytes;
}

QString SaveResultSheet(const speed_test::TestReport& report, const QString& file)
{
    const QByteArray pdf = ResultSheetPdf(report);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    // A short write skips commit, and without commit QSaveFile drops its temporary file and leaves
    // the target alone.
    if (out.write(pdf) != pdf.size() || !out.commit())
        return out.errorString();
    return {};
}

QString SuggestedSheetName(const speed_test::TestReport& report)
{
    QString name = ToQString(report.user);
    name.replace(u'/', u'_');
    const QString date = QString::fromStdString(report.startedAt.substr(0, 10));
    // One arg call fills both places, so a "%2" inside the name stays as typed; simplified closes
    // the double space an empty name would leave.
    return QStringLiteral("Проверка скорости %1 %2.pdf").arg(name, date).simplified();
}
