#include "core/history/statistics.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace history {

std::vector<TrainingPoint> TrainingPoints(const HistoryStore& store, const Text& user,
                                          std::optional<std::int64_t> sinceUnix)
{
    Statement query(store, "SELECT unixepoch(started_at) AS at, speed, errors, mode FROM trainings"
                           " WHERE user = ?1 AND (?2 IS NULL OR at >= ?2) ORDER BY at, id");
    query.Bind(1, cp1251::ToUtf8(user));
    if (sinceUnix)
        query.Bind(2, *sinceUnix);
    std::vector<TrainingPoint> points;
    while (query.Step())
        points.push_back({query.Int(0), query.Int(1), static_cast<std::int32_t>(query.Int(2)), query.String(3)});
    return points;
}

Totals UserTotals(const HistoryStore& store, const Text& user, const std::optional<std::string>& mode)
{
    // The average is over the trainings a speed was measured in: the
    // characters of one that ended before its first second have no time to
    // go with, and would put the average above the best.
    Statement query(store, "SELECT count(*), total(seconds), total(typed), max(speed),"
                           " total(typed) FILTER (WHERE seconds > 0) FROM trainings"
                           " WHERE user = ?1 AND (?2 IS NULL OR mode = ?2)");
    query.Bind(1, cp1251::ToUtf8(user));
    if (mode)
        query.Bind(2, *mode);
    query.Step();
    Totals totals;
    totals.trainings = query.Int(0);
    totals.seconds = query.Int(1);
    totals.typed = query.Int(2);
    totals.bestSpeed = query.Int(3);
    if (totals.seconds > 0)
        totals.averageSpeed = query.Int(4) * 60 / totals.seconds;
    return totals;
}

std::vector<Confusion> Confusions(const HistoryStore& store, const Text& user, int limit)
{
    Statement query(store, "SELECT expected, typed, times FROM confusions WHERE user = ?1"
                           " ORDER BY times DESC, expected, typed LIMIT ?2");
    query.Bind(1, cp1251::ToUtf8(user)).Bind(2, limit);
    std::vector<Confusion> confusions;
    while (query.Step())
        confusions.push_back({CharFromStored(query.String(0)), CharFromStored(query.String(1)), query.Int(2)});
    return confusions;
}

std::vector<double> MovingAverage(const std::vector<double>& values, std::size_t window)
{
    std::vector<double> means;
    means.reserve(values.size());
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i >= window)
            sum -= values[i - window];
        means.push_back(sum / static_cast<double>(std::min(i + 1, window)));
    }
    return means;
}

namespace {

// The first characters by which a spreadsheet takes a cell for a formula.
bool ReadsAsFormula(const std::string& utf8)
{
    return !utf8.empty() && std::string_view("=+-@\t\r").find(utf8.front()) != std::string_view::npos;
}

}  // namespace

std::string CsvField(const std::string& utf8, CsvCell cell)
{
    const std::string field = cell == CsvCell::Text && ReadsAsFormula(utf8) ? "'" + utf8 : utf8;
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string TrainingsCsv(const HistoryStore& store, const Text& user)
{
    static const char* const columns[] = {"id",    "user",        "started_at", "ended_at", "seconds",
                                          "typed", "errors",      "speed",      "score",    "level_start",
                                          "level_end", "mode", "error_correction", "end_reason",
                                          // Added later: at the end, so that readers of the
                                          // columns above still find them where they were.
                                          "material", "text_id", "test_seconds"};
    // Each value with its storage class: other programs write this file too,
    // and a text is neutralised wherever it stands, a number never.
    std::string sql = "SELECT ";
    std::string csv;
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        const std::string column = columns[i];
        sql += (i ? ", " : "") + column + ", typeof(" + column + ") IN ('integer', 'real')";
        csv += (i ? "," : "") + column;
    }
    csv += "\r\n";
    sql += " FROM trainings WHERE user = ? ORDER BY unixepoch(started_at), id";
    Statement query(store, sql.c_str());
    query.Bind(1, cp1251::ToUtf8(user));
    while (query.Step()) {
        for (int i = 0; i < static_cast<int>(std::size(columns)); ++i)
            csv += (i ? "," : "") +
                   CsvField(query.String(2 * i), query.Int(2 * i + 1) ? CsvCell::Number : CsvCell::Text);
        csv += "\r\n";
    }
    return csv;
}

std::string CsvFileName(const Text& user)
{
    const std::string title = "Статистика", suffix = ".csv";
    const std::string prefix = title + " ";
    Text name;
    for (const char c : user) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"')
            continue;
        // 0x98 is no character of the code page and stands for a control code.
        const bool control = byte < 0x20 || byte == 0x7F || byte == 0x98;
        name += control || c == '/' || c == '\\' ? '_' : c;
    }
    std::string utf8 = cp1251::ToUtf8(name);
    const std::size_t room = MaxFileNameBytes - prefix.size() - suffix.size();
    if (utf8.size() > room) {
        std::size_t cut = room;
        // Never inside a character: continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    while (!utf8.empty() && utf8.back() == ' ')
        utf8.pop_back();
    if (utf8.empty())
        return title + suffix;
    return prefix + utf8 + suffix;
}

}  // namespace history
