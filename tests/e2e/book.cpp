// A book-length text made from the word list, for the end-to-end run and the
// benchmark, and the practice lines the trainer makes of a text:
//   stukotei_book write <Words.txt> <megabytes> <out.utf8.txt> [<out.cp1251.txt>]
//   stukotei_book lines <text file> <first line> <count>
//   stukotei_book offset <text file> <line>
// The book has chapters ("Глава N"), paragraphs hard-wrapped at 72 columns
// with a blank line between them, dialogue with dashes, «quotes», commas and
// ellipses. `lines` prints the lines as the trainer shows them (UTF-8), from
// a 0-based line number; `offset` where that line starts in the prepared text
// (the text's length past its last line), as History.db keeps the place.
#include "core/texts/text_file.h"
#include "core/texts/text_lines.h"
#include "core/texts/text_preparation.h"
#include "core/training/line_generator.h"
#include "core/training/random.h"
#include "core/words/word_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Words.txt holds lower-case Windows-1251; a capital is 0x20 lower.
std::string Capitalised(std::string word)
{
    auto& first = reinterpret_cast<unsigned char&>(word[0]);
    if (first >= 0xE0)
        first = static_cast<unsigned char>(first - 0x20);
    else if (first == 0xB8)
        first = 0xA8;
    return word;
}

std::string Book(const WordList& words, std::size_t megabytes)
{
    Random random;
    random.SeedRandom(20260101);
    // The first fifth of the list: the shorter, more common words.
    const auto pool = static_cast<std::int32_t>(words.size() / 5);
    auto word = [&] { return std::string(words[static_cast<std::size_t>(random.RandomBelow(pool))]); };
    const std::string dash = "\x97", open = "\xAB", close = "\xBB", ellipsis = "\x85";
    auto sentence = [&] {
        std::string s = Capitalised(word());
        const int length = 4 + random.RandomBelow(10);
        for (int i = 1; i < length; ++i) {
            s += (random.RandomBelow(7) == 0 ? ", " : " ");
            if (random.RandomBelow(25) == 0)
                s += open + word() + close;
            else
                s += word();
        }
        const int end = random.RandomBelow(10);
        return s + (end == 0 ? "!" : end == 1 ? "?" : end == 2 ? ellipsis : ".");
    };
    std::string book;
    // In UTF-8 the book takes 1.8 times its Windows-1251 bytes.
    const std::size_t target = megabytes * 1024 * 1024 * 10 / 18;
    for (int chapter = 1; book.size() < target; ++chapter) {
        book += "\xC3\xEB\xE0\xE2\xE0 " + std::to_string(chapter) + "\n\n";  // Глава
        const int paragraphs = 20 + random.RandomBelow(20);
        for (int p = 0; p < paragraphs && book.size() < target; ++p) {
            std::string paragraph;
            if (random.RandomBelow(4) == 0) {
                paragraph = dash + " " + sentence() + " " + dash + " " + word() + " " + word() + ".";
            } else {
                const int sentences = 3 + random.RandomBelow(6);
                for (int s = 0; s < sentences; ++s)
                    paragraph += (s ? " " : "") + sentence();
            }
            // Wrapped at 72 columns, as plain-text books are.
            std::size_t column = 0, start = 0;
            while (start < paragraph.size()) {
                std::size_t end = paragraph.find(' ', start);
                if (end == std::string::npos)
                    end = paragraph.size();
                const std::size_t length = end - start;
                if (column && column + 1 + length > 72) {
                    book += '\n';
                    column = 0;
                } else if (column) {
                    book += ' ';
                    ++column;
                }
                book.append(paragraph, start, length);
                column += length;
                start = end + 1;
            }
            book += "\n\n";
        }
    }
    return book;
}

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc >= 5 && std::strcmp(argv[1], "write") == 0) {
        const auto words = WordList::FromFile(argv[2]);
        if (!words || words->empty()) {
            std::fprintf(stderr, "cannot read the word list %s\n", argv[2]);
            return 1;
        }
        const std::string book = Book(*words, static_cast<std::size_t>(std::atoi(argv[3])));
        if (!Write(argv[4], "\xEF\xBB\xBF" + cp1251::ToUtf8(book)) || (argc >= 6 && !Write(argv[5], book))) {
            std::fprintf(stderr, "cannot write the book\n");
            return 1;
        }
        return 0;
    }
    const bool offset = argc == 4 && std::strcmp(argv[1], "offset") == 0;
    if ((argc == 5 && std::strcmp(argv[1], "lines") == 0) || offset) {
        const TextFileRead read = ReadTextFile(argv[2], argv[2]);
        if (!read.bytes) {
            std::fprintf(stderr, "%s\n", cp1251::ToUtf8(read.problem).c_str());
            return 1;
        }
        const auto prepared = PrepareText(*read.bytes);
        if (!std::holds_alternative<PreparedText>(prepared)) {
            std::fprintf(stderr, "no text\n");
            return 1;
        }
        const Text& text = std::get<PreparedText>(prepared).text;
        const auto lines = BreakIntoLines(text, PracticeLineLength);
        const auto first = static_cast<std::size_t>(std::atol(argv[3]));
        if (offset) {
            std::printf("%zu\n", first < lines.size() ? static_cast<std::size_t>(lines[first].offset) : text.size());
            return 0;
        }
        const auto count = static_cast<std::size_t>(std::atol(argv[4]));
        for (std::size_t i = first; i < lines.size() && i < first + count; ++i)
            std::printf("%s\n", cp1251::ToUtf8(text.substr(lines[i].offset, lines[i].length)).c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: %s write <Words.txt> <megabytes> <out.utf8> [<out.cp1251>]\n"
                         "       %s lines <text file> <first line> <count>\n"
                         "       %s offset <text file> <line>\n", argv[0], argv[0], argv[0]);
    return 2;
}
