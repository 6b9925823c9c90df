/*
 * Checks the wording of a speed test's report: heading, figures, earlier tests, and the small
 * texts they are built from. The report functions return caption and value pairs in the program's
 * single-byte code page; the tests turn them into one UTF-8 string and compare it with the exact
 * Russian text.
 */
#include "core/speed_test/test_report.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace speed_test;

namespace {

// Joining the lines into one string makes a single comparison cover captions, values, their order
// and their number.
std::string Utf8(const std::vector<ReportLine>& lines)
{
    std::string out;
    for (const ReportLine& line : lines)
        out += cp1251::ToUtf8(line.caption) + ": " + cp1251::ToUtf8(line.value) + "\n";
    return out;
}

TEST(TestReportTest, WordsTheFiguresOfATest)
{
    TestReport report;
    report.user = W("Тюлимон");
    report.startedAt = "2026-12-22T09:05:41+03:00";
    report.material = Material::Text;
    report.materialTitle = W("Мцыри");
    // The score comes from ScoreTest and is not filled in by hand, so the text below also depends
    // on the scoring: 100 gross, 93 net and 993 tenths, shown as 99,3 with a decimal comma.
    report.score = ScoreTest(180, {301, 2, 1});
    EXPECT_EQ(Utf8(ReportHeading(report)),
              "Имя: Тюлимон\nДата: 22.12.2026 09:05\nДлительность: 3 мин\nМатериал: текст «Мцыри»\n");
    EXPECT_EQ(Utf8(ReportFigures(report)),
              "Скорость без вычетов: 100 зн/мин\nНабрано знаков: 301\nОшибки: 2\nИсправления: 1\n"
              "Точность: 99,3 %\nЧистая скорость: 93 зн/мин\n"
              "Правило подсчёта: экзаменационное — минус 10 знаков за каждую ошибку\n");
}

TEST(TestReportTest, NamesTheEarlierTestsWithTheirCount)
{
    // Without earlier tests there is one line only; best, last and average would have nothing to
    // show.
    EXPECT_EQ(Utf8(ReportEarlier({})), "Прежние проверки: нет\n");
    EXPECT_EQ(Utf8(ReportEarlier({1, 150, 150, 150})),
              "Прежние проверки: 1 проверка\nЛучшая чистая скорость: 150 зн/мин\nПоследняя: 150 зн/мин\n"
              "Средняя: 150 зн/мин\n");
    // Only the count's wording matters here, hence the look at the first line alone. 12 ends in 2
    // but takes the form for many, as the Russian numbers from 11 to 14 do.
    EXPECT_EQ(cp1251::ToUtf8(ReportEarlier({3, 1, 1, 1})[0].value), "3 проверки");
    EXPECT_EQ(cp1251::ToUtf8(ReportEarlier({12, 1, 1, 1})[0].value), "12 проверок");
}

TEST(TestReportTest, ShowsAccuracyTimeAndMaterialAsRead)
{
    EXPECT_EQ(cp1251::ToUtf8(AccuracyText(1000)), "100,0 %");
    // Tenths below 10 still need their leading zero: 5 becomes 0,5.
    EXPECT_EQ(cp1251::ToUtf8(AccuracyText(5)), "0,5 %");
    EXPECT_EQ(cp1251::ToUtf8(AccuracyText(std::nullopt)), "—");
    // The time is shown as written, with the offset cut off and not applied; converted to UTC it
    // would read 04:59 on the next day.
    EXPECT_EQ(ShownTime("2027-01-02T23:59:00-05:00"), "02.01.2027 23:59");
    EXPECT_EQ(ShownTime("вчера"), W("вчера")) << "no time: shown as it stands";
    // An empty title leaves just the kind of material, with no empty quotes behind it.
    EXPECT_EQ(cp1251::ToUtf8(MaterialText(Material::Words, {})), "слова");
    EXPECT_EQ(cp1251::ToUtf8(MaterialText(Material::Text, {})), "текст");
}

}  // namespace
