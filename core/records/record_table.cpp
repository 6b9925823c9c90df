/*
 * Keeps the table of best results and moves it between memory and the records file. ParseRecords
 * and FormatRecords convert between lines and entries, and InsertRecord places a result in a table
 * already sorted by falling score. RecordBook ties these together: AddResult locks the file, takes
 * the table found there, inserts the results still unsaved and writes the outcome under the same
 * lock. It keeps lastRead and unsaved apart from the shown table, so that a failed save can be
 * repeated without entering a result twice.
 */
#include "core/records/record_table.h"

#include "core/records/records_file.h"
#include "core/text/app_error.h"
#include "core/text/number_format.h"
#include "core/training/arithmetic.h"

#include <limits>
#include <utility>

const std::string RecordsFileName = "Records.dat";

namespace {

constexpr int LinesPerRecord = 4;

int DigitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A digit too large for the base is rejected too: 'a' is 10, valid in base 16 but not in base
    // 10.
    return value < base ? value : -1;
}

std::int32_t ToInt32(Extended value)
{
    // A long enough training would overflow the 32-bit fields; keep the best
    // value they can hold rather than a wrapped, negative one.
    constexpr auto top = std::numeric_limits<std::int32_t>::max();
    if (value >= Extended(top))
        return top;
    return static_cast<std::int32_t>(Truncate(value));
}

Text FileLine(const Text& text)
{
    Text line;
    line.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n' && c != '\0')
            line += c;
    }
    return line;
}

}  // namespace

TRecord DefaultRecord()
{
    return {cp1251::FromUtf8("Неизвестный"), 0, 0, 0};
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing left after the sign or prefix means no number, as in "-", "$" or "0x".
    if (i == text.size())
        return std::nullopt;

    // One past the largest magnitude either sign allows.
    constexpr std::uint64_t limit = std::uint64_t(1) << 31;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checking after each digit keeps the magnitude at 2^31 or less before the next
        // multiplication, so the 64-bit value cannot wrap however long the text is.
        if (magnitude > limit)
            return std::nullopt;
    }
    // 2147483648 is valid only with a minus sign; its negation goes through 64 bits because the
    // positive value has no 32-bit form.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::int32_t StrToInt(const Text& text)
{
    if (const auto value = ParseInteger(text))
        return *value;
    throw AppError("'" + text + "' is not a valid integer value");
}

TRecordTable ParseRecords(std::string_view content)
{
    const std::vector<Text> lines = SplitLines(content);
    // An incomplete group at the end is ignored: 7 lines give one entry.
    const std::size_t fromFile = lines.size() / LinesPerRecord;
    TRecordTable table;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i >= fromFile) {
            table[i] = DefaultRecord();
            continue;
        }
        const Text* entry = &lines[i * LinesPerRecord];
        table[i].Name = entry[0];
        table[i].Score = StrToInt(entry[1]);
        table[i].Characters = StrToInt(entry[2]);
        table[i].Speed = StrToInt(entry[3]);
    }
    return table;
}

std::string FormatRecords(const TRecordTable& table)
{
    std::string out;
    for (const TRecord& record : table) {
        for (const Text& line : {FileLine(record.Name), IntToStr(record.Score), IntToStr(record.Characters),
                                 IntToStr(record.Speed)}) {
            out += line;
            out += "\r\n";
        }
    }
    return out;
}

TRecordTable ReadRecords(const std::string& fileName)
{
    const std::optional<std::string> content = ReadWholeFile(fileName);
    if (!content)
        throw AppError::CannotOpen(fileName);
    return ParseRecords(*content);
}

void WriteRecords(const std::string& fileName, const TRecordTable& table, std::chrono::milliseconds lockWait)
{
    LockedRecordsFile file(fileName, lockWait);
    if (!file.Write(table))
        throw AppError::CannotCreate(fileName);
}

std::optional<TRecord> ResultOf(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds)
{
    // A training can reach the error limit before its first second is
    // counted; such a result has no speed and takes no place.
    if (elapsedSeconds <= 0)
        return std::nullopt;
    return TRecord{userName, ToInt32(ScoreValue(typedCount, elapsedSeconds)), typedCount,
                   ToInt32(SpeedValue(typedCount, elapsedSeconds))};
}

int FindPlace(const TRecordTable& table, std::int32_t score)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The comparison is strict, so an equal score ranks below those already there, and a score
        // of 0 finds no place among default entries.
        if (table[i].Score < score)
            return static_cast<int>(i);
    }
    return -1;
}

int InsertRecord(TRecordTable& table, const TRecord& record)
{
    const int place = FindPlace(table, record.Score);
    if (place < 0)
        return place;
    // The last entry is overwritten, then the new one is swapped upwards: for place 7 it moves
    // from index 9 to 8 to 7, and the former entry 7 ends at 8.
    table.back() = record;
    for (int j = RecordPlaces - 1; j > place; --j)
        std::swap(table[j - 1], table[j]);
    return place;
}

void RecordBook::Load()
{
    // If reading throws, nothing has been assigned yet and the book keeps its former state.
    table = lastRead = ReadRecords(fileName);
    unsaved.clear();
}

void RecordBook::Save() const
{
    WriteRecords(fileName, table, lockWait);
}

void RecordBook::AddResult(const Text& userName, std::int32_t typedCount, std::int32_t elapsedSeconds)
{
    newRecordRow = -1;
    const auto result = ResultOf(userName, typedCount, elapsedSeconds);
    if (!result)
        return;
    // Queued before the file is touched, so that a failure below leaves the result for the next
    // call.
    unsaved.push_back(*result);

    // A file that cannot be locked is not read either; whether that matters
    // shows only when something takes a place.
    std::optional<LockedRecordsFile> file;
    std::optional<AppError> lockFailure;
    try {
        file.emplace(fileName, lockWait);
    } catch (const AppError& error) {
        lockFailure = error;
    }
    if (file) {
        // When the file gives no table, lastRead stays as the base for the merge.
        if (auto onDisk = file->Table())
            lastRead = *onDisk;
    }

    // The merge starts from lastRead, not from table: after a failed save, table already contains
    // the unsaved results and would receive them again.
    TRecordTable merged = lastRead;
    bool placed = false;
    for (const TRecord& record : unsaved) {
        // The current result is last in the queue, so newRecordRow ends as its place, while placed
        // also covers the earlier results.
        newRecordRow = InsertRecord(merged, record);
        placed = placed || newRecordRow >= 0;
    }
    table = merged;
    if (!placed) {
        unsaved.clear();
        return;
    }
    // Thrown only after table was updated, so the result is shown although unsaved still holds it.
    // Past this point the file is known to be locked and open.
    if (lockFailure)
        throw *lockFailure;
    // If Write throws, unsaved is kept for a retry. If it returns false, the file already has the
    // new content but syncing its folder failed, so the queue is cleared before the error is
    // reported; otherwise the next call would insert the same results twice.
    const bool synced = file->Write(table);
    lastRead = table;
    unsaved.clear();
    if (!synced)
        throw AppError::CannotCreate(fileName);
}
