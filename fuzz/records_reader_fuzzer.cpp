// Records.dat as it may be found on disk: reading it either gives a table or
// the conversion error; a table survives a save and a re-read unchanged, and
// a result placed in it keeps the table's shape.
#include "core/records/record_table.h"
#include "core/text/app_error.h"
#include "core/text/number_format.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    // Every accepted number reads back from its own decimal text.
    const std::string_view firstLine = content.substr(0, content.find_first_of("\r\n"));
    if (const auto value = ParseInteger(firstLine)) {
        if (ParseInteger(IntToStr(*value)) != value)
            std::abort();
    }

    TRecordTable table;
    try {
        table = ParseRecords(content);
    } catch (const AppError& error) {
        if (error.Message().find("is not a valid integer value") == Text::npos)
            std::abort();
        return 0;
    }

    const std::string saved = FormatRecords(table);
    if (SplitLines(saved).size() != 40 || saved.size() < 2 || saved.compare(saved.size() - 2, 2, "\r\n") != 0)
        std::abort();
    if (ParseRecords(saved) != table)
        std::abort();

    std::int32_t score = 0;
    std::memcpy(&score, data, std::min(size, sizeof score));
    TRecordTable placed = table;
    const int place = InsertRecord(placed, {"new", score, 0, 0});
    if (place != FindPlace(table, score))
        std::abort();
    if (place < 0 ? placed != table : (placed[place].Name != "new" || placed[place].Score != score))
        std::abort();
    return 0;
}
