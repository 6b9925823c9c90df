// What the result window and the result sheet show of one test, worded
// once for both.
#pragma once

#include "core/speed_test/speed_test.h"
#include "core/text/text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace speed_test {

struct TestReport {
    Text user;
    std::string startedAt;  // ISO 8601 local time with offset, as the history keeps it
    Material material = Material::Words;
    Text materialTitle;     // the text's title for a test on a text, else empty
    TestScore score;
    std::vector<std::int64_t> series;  // SpeedSeries
    EarlierTests earlier;              // the tests before this one
};

// One line of figures: a caption and its value, Windows-1251.
struct ReportLine {
    Text caption;
    Text value;
    bool operator==(const ReportLine&) const = default;
};

// "22.12.2026 10:00" of a stored start; the text itself when it is no such time.
Text ShownTime(const std::string& startedAt);
// "96,1 %", or "—" with no key judged.
Text AccuracyText(const std::optional<std::int32_t>& tenths);
// "слова", "текст «Мцыри»".
Text MaterialText(Material material, const Text& title);
// "экзаменационное — минус 10 знаков за каждую ошибку".
Text RuleText(const NetRule& rule = ExaminationRule);

// The test's own figures, in the order they are shown.
std::vector<ReportLine> ReportFigures(const TestReport& report);
// Who, when, how long and on what.
std::vector<ReportLine> ReportHeading(const TestReport& report);
// The earlier tests beside it: best, last and average, or that there are none.
std::vector<ReportLine> ReportEarlier(const EarlierTests& earlier);

}  // namespace speed_test
