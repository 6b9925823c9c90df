// stukotei_texts_bench levels <Words.txt>
//   How many words of the list each level's letters make, whether the level's
//   mixed lines are made of them, and what a line of words costs.
// stukotei_texts_bench open <text file>
//   Opening a text as the trainer does (read, encoding, preparation, lines):
//   the time, and the peak memory above the process's start, against the
//   file's size.
// Widget-free, so that the memory is the text's alone.
#include "core/texts/text_file.h"
#include "core/texts/text_line_source.h"
#include "core/texts/text_preparation.h"
#include "core/words/word_line_source.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The field is passed with its colon and must start the line. atol skips the blanks after it and
// stops at the unit, so "VmHWM:   5120 kB" gives 5120. A field that is not found gives -1.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

// Fills the place of the second source that WordLineSource takes. Levels asks for lines only where
// CarriesWords holds, and measures those alone.
class Unused : public LineSource {
public:
    std::optional<Text> NextLine(const LineRequest&) override { return Text(PracticeLineLength, ' '); }
};

int Levels(const char* path)
{
    const auto list = WordList::FromFile(path);
    if (!list) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    Random random;
    random.SeedRandom(1);
    WordLineSource source(*list, random, std::make_unique<Unused>());
    std::printf("words: %zu words in %s\n", list->size(), path);
    std::printf("words: level | words of its letters | mixed lines of words | us per line\n");
    // Stays 0 if no level carries words, and the last line then prints 0.
    int first = 0;
    for (int level = 1; level <= 16; ++level) {
        const bool carries = source.CarriesWords(level);
        if (carries && first == 0)
            first = level;
        double perLine = 0;
        if (carries) {
            constexpr int lines = 20000;
            const auto start = Clock::now();
            // Adding up the lengths uses every line made and checks them in one comparison after
            // the loop, outside the single calls. It is the total that is compared, not each line.
            std::size_t sum = 0;
            for (int i = 0; i < lines; ++i)
                sum += source.NextLine({level, false, nullptr})->size();
            perLine = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / lines;
            if (sum != lines * PracticeLineLength) {
                std::fprintf(stderr, "a line of words was not %zu characters long\n", PracticeLineLength);
                return 1;
            }
        }
        // to_string gives six decimals and substr cuts them without rounding: 12.345678 is printed
        // as 12.34. The temporary string lives until printf returns, so its c_str stays valid.
        std::printf("words: %5d | %20zu | %20s | %s\n", level, source.WordCount(level), carries ? "yes" : "no",
                    carries ? std::to_string(perLine).substr(0, 5).c_str() : "-");
    }
    std::printf("words: real words carry the mixed lines from level %d on\n", first);
    return 0;
}

int Open(const char* path)
{
    // VmHWM is a high-water mark that does not fall when memory is freed, so the base has to be
    // read before the file is.
    const long before = StatusKiB("VmHWM:");
    const auto start = Clock::now();
    std::size_t fileSize = 0;
    // Declared outside the block so that the prepared text outlives the file's bytes, which are
    // released at its end.
    std::shared_ptr<const Text> text;
    {
        const TextFileRead read = ReadTextFile(path, path);
        if (!read.bytes) {
            std::fprintf(stderr, "%s\n", cp1251::ToUtf8(read.problem).c_str());
            return 1;
        }
        // Noted now, because read is gone by the time the figures are printed.
        fileSize = read.bytes->size();
        auto prepared = PrepareText(*read.bytes);
        if (!std::holds_alternative<PreparedText>(prepared)) {
            std::fprintf(stderr, "%s is no text\n", path);
            return 1;
        }
        // The file's bytes go once the text is prepared.
        text = std::make_shared<const Text>(std::move(std::get<PreparedText>(prepared).text));
    }
    const TextLineSource source(text, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The peak still includes the file's bytes freed above, while VmRSS shows only what is
    // resident now. Both are compared with the peak at the start.
    const long peak = StatusKiB("VmHWM:");
    const long kept = StatusKiB("VmRSS:");
    const double megabytes = static_cast<double>(fileSize) / (1024.0 * 1024.0);
    // The status values are in KiB. For a file of 2 MiB and a peak 5120 KiB above the start, this
    // prints 5.0 MiB and 2.50 times the file.
    std::printf("texts: opening a %.1f MB text (%zu characters prepared): %.0f ms; peak memory %.1f MiB above the start "
                "(%.2f times the file), %.1f MiB kept while it trains\n",
                megabytes, source.Length(), ms, (peak - before) / 1024.0, (peak - before) / 1024.0 / megabytes,
                (kept - before) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    // argc is tested first, so argv[1] and argv[2] exist when they are read. Wrong usage returns
    // 2, apart from the 1 of a failed run.
    if (argc == 3 && std::strcmp(argv[1], "levels") == 0)
        return Levels(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "open") == 0)
        return Open(argv[2]);
    std::fprintf(stderr, "usage: %s levels <Words.txt> | open <text file>\n", argv[0]);
    return 2;
}
