// The one-page result sheet of a test, as a PDF a teacher can collect:
// name, date, length, material, the figures and the speed chart.
#pragma once

#include "core/speed_test/test_report.h"

#include <QByteArray>
#include <QString>

// The sheet as PDF bytes.
QByteArray ResultSheetPdf(const speed_test::TestReport& report);

// Writes the sheet to `file`, whole or not at all (a full disk leaves the
// file that was there); the reason when it could not, else "".
QString SaveResultSheet(const speed_test::TestReport& report, const QString& file);

// "Проверка скорости Тюлимон 2026-12-22.pdf": no slash of the name can pick
// another folder.
QString SuggestedSheetName(const speed_test::TestReport& report);
