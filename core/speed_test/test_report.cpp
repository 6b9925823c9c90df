/*
 * Words the figures of a test as caption and value lines, in three groups: the heading, the test's
 * own figures and the earlier tests. The literals here are UTF-8 while the lines hold
 * Windows-1251, so any Russian text goes through W before it is joined; plain ASCII pieces are the
 * same bytes in both and are added directly.
 */
#include "core/speed_test/test_report.h"

#include "core/text/number_format.h"

namespace speed_test {

namespace {

Text W(const std::string& utf8) { return cp1251::FromUtf8(utf8); }

Text PerMinute(std::int64_t value) { return IntToStr(value) + W(" зн/мин"); }

// Many leaves the switch for the last return, so the function has a result on every path.
const char* TestsWord(std::int64_t count)
{
    switch (RussianPluralForm(count)) {
    case PluralForm::One: return "проверка";
    case PluralForm::Few: return "проверки";
    case PluralForm::Many: break;
    }
    return "проверок";
}

bool Digits(const std::string& text, std::size_t from, std::size_t count)
{
    // Checked first, so a short string gives false and the loop never reads past its end.
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

}  // namespace

// The example below becomes "22.12.2026 10:05"; seconds and offset are dropped, and the time stays
// local as stored. The digit checks come before the look at position 10 because they prove the
// string has at least 16 characters.
Text ShownTime(const std::string& startedAt)
{
    // "2026-12-22T10:05:00+03:00"
    if (!Digits(startedAt, 0, 4) || !Digits(startedAt, 5, 2) || !Digits(startedAt, 8, 2) ||
        !Digits(startedAt, 11, 2) || !Digits(startedAt, 14, 2) || startedAt[10] != 'T')
        return W(startedAt);
    return startedAt.substr(8, 2) + "." + startedAt.substr(5, 2) + "." + startedAt.substr(0, 4) + " " +
           startedAt.substr(11, 5);
}

Text AccuracyText(const std::optional<std::int32_t>& tenths)
{
    if (!tenths)
        return W("—");
    // 961 gives "96,1 %": the quotient is the whole part and the remainder the digit after the
    // comma.
    return IntToStr(*tenths / 10) + "," + IntToStr(*tenths % 10) + " %";
}

Text MaterialText(Material material, const Text& title)
{
    if (material == Material::Words)
        return W("слова");
    // A text without a title gets the bare word instead of empty quotes.
    if (title.empty())
        return W("текст");
    return W("текст «") + title + W("»");
}

Text RuleText(const NetRule& rule)
{
    return W(rule.nameUtf8) + W(" — минус ") + IntToStr(rule.strokesPerError) + W(" знаков за каждую ошибку");
}

std::vector<ReportLine> ReportHeading(const TestReport& report)
{
    // The order of the lines here is the order of the result. Seconds become whole minutes, 180
    // giving 3.
    return {
        {W("Имя"), report.user},
        {W("Дата"), ShownTime(report.startedAt)},
        {W("Длительность"), IntToStr(report.score.seconds / 60) + W(" мин")},
        {W("Материал"), MaterialText(report.material, report.materialTitle)},
    };
}

std::vector<ReportLine> ReportFigures(const TestReport& report)
{
    const TestScore& score = report.score;
    return {
        {W("Скорость без вычетов"), PerMinute(score.grossPerMinute)},
        {W("Набрано знаков"), IntToStr(score.counts.characters)},
        {W("Ошибки"), IntToStr(score.counts.errors)},
        {W("Исправления"), IntToStr(score.counts.corrections)},
        {W("Точность"), AccuracyText(score.accuracyTenths)},
        {W("Чистая скорость"), PerMinute(score.netPerMinute)},
        {W("Правило подсчёта"), RuleText()},
    };
}

std::vector<ReportLine> ReportEarlier(const EarlierTests& earlier)
{
    // With no earlier tests the speeds are only their initial zeros, so one line saying there are
    // none takes their place.
    if (earlier.count == 0)
        return {{W("Прежние проверки"), W("нет")}};
    return {
        {W("Прежние проверки"), IntToStr(earlier.count) + " " + W(TestsWord(earlier.count))},
        {W("Лучшая чистая скорость"), PerMinute(earlier.bestNet)},
        {W("Последняя"), PerMinute(earlier.lastNet)},
        {W("Средняя"), PerMinute(earlier.averageNet)},
    };
}

}  // namespace speed_test
