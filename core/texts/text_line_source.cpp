/*
 * Serves a prepared text line by line and keeps the learner's place in it. The constructor cuts
 * the text into lines once and collects the chapter headings; after that the only moving state is
 * `next`, the index of the current line. NextLine shows that line without moving on, LineTyped
 * moves on, and GoOnFrom jumps to a saved position. Positions are offsets into the text rather
 * than line numbers, and the captions turn them into per cent.
 */
#include "core/texts/text_line_source.h"

#include "core/training/line_generator.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t LongestHeading = 40;
// The band above the line has room for a heading this long besides the per cent.
constexpr std::size_t HeadingShown = 24;

// Works on Windows-1251 bytes: the capitals C0..DF lie 0x20 below their small letters, as in
// ASCII, while Ё (A8) and ё (B8) sit apart and need their own case.
unsigned char Lower(unsigned char c)
{
    if (c >= 0xC0 && c <= 0xDF)
        return static_cast<unsigned char>(c + 0x20);
    if (c == 0xA8)
        return 0xB8;
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

Text Dash() { return cp1251::FromUtf8(" — "); }

}  // namespace

bool IsChapterHeading(std::string_view paragraph)
{
    if (paragraph.empty() || paragraph.size() > LongestHeading)
        return false;
    Text lower;
    for (char c : paragraph)
        lower += static_cast<char>(Lower(static_cast<unsigned char>(c)));
    static const std::array<Text, 6> words = {cp1251::FromUtf8("глава"), cp1251::FromUtf8("часть"),
                                              cp1251::FromUtf8("книга"), cp1251::FromUtf8("том"),
                                              cp1251::FromUtf8("пролог"), cp1251::FromUtf8("эпилог")};
    for (const Text& word : words) {
        if (!lower.starts_with(word))
            continue;
        // Not the start of a longer word (томик).
        const unsigned char after = lower.size() > word.size() ? static_cast<unsigned char>(lower[word.size()]) : ' ';
        // `lower` holds no capitals any more, so testing for small letters is enough. A digit, a
        // space or a full stop may follow the word, and so may nothing, for which the blank stands
        // in.
        if (after < 0xC0 && after != 0xB8 && !(after >= 'a' && after <= 'z'))
            return true;
    }
    // A number alone: "12", "XIV", "IV."
    std::string_view number = paragraph;
    if (number.back() == '.')
        number.remove_suffix(1);
    // A lone "." ends up empty here, and all_of is true for an empty range, so without this test
    // it would pass as a number.
    if (number.empty())
        return false;
    const bool digits = std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Only the letters are checked, not their order, and small ones do not count.
    const bool roman = std::all_of(number.begin(), number.end(), [](char c) { return std::string_view("IVXLC").find(c) != std::string_view::npos; });
    return digits || roman;
}

TextLineSource::TextLineSource(std::shared_ptr<const Text> preparedText, std::size_t position)
    : text(std::move(preparedText)), lines(BreakIntoLines(*text, PracticeLineLength))
{
    // Needs `lines`, which in turn is built from the member `text`; the declaration order in the
    // class makes sure `text` is set first.
    GoOnFrom(position);
    std::size_t paragraph = 0;
    while (paragraph < text->size()) {
        std::size_t end = text->find('\n', paragraph);
        if (end == Text::npos)
            end = text->size();
        const std::string_view candidate = std::string_view(*text).substr(paragraph, end - paragraph);
        // Paragraphs are visited from front to back, so the headings end up sorted by offset, as
        // the binary search in Caption requires.
        if (IsChapterHeading(candidate))
            headings.push_back({paragraph, Text(candidate)});
        paragraph = end + 1;
    }
}

std::optional<Text> TextLineSource::NextLine(const LineRequest&)
{
    if (Done())
        return std::nullopt;
    Text line = text->substr(lines[next].offset, lines[next].length);
    // The change is made in the copy and swaps one byte for another, so the stored text and all
    // offsets stay as they are.
    if (yoAsYe) {
        for (char& c : line) {
            if (c == '\xB8')
                c = '\xE5';
            else if (c == '\xA8')
                c = '\xC5';
        }
    }
    return line;
}

void TextLineSource::LineTyped()
{
    // Keeps `next` from running past the number of lines.
    if (!Done())
        ++next;
}

std::size_t TextLineSource::Position() const { return Done() ? text->size() : lines[next].offset; }

std::size_t TextLineSource::PositionAfterLine() const
{
    return next + 1 < lines.size() ? lines[next + 1].offset : text->size();
}

void TextLineSource::GoOnFrom(std::size_t position)
{
    // The line that holds the position: the last one starting at or before it.
    const auto after = std::upper_bound(lines.begin(), lines.end(), position,
                                        [](std::size_t at, const TextLine& line) { return at < line.offset; });
    // With lines at 0, 60 and 118, position 60 gives the second line, and position 59, the space
    // between them, the first. A position before the first line also gives the first.
    next = after == lines.begin() ? 0 : static_cast<std::size_t>(after - lines.begin()) - 1;
    // The search alone would land on the last line; a position at the end must mean that the text
    // is done.
    if (position >= text->size())
        next = lines.size();
}

Text TextLineSource::Caption() const
{
    const std::size_t position = Position();
    Text caption = std::to_string(PercentDone(position, Length())) + " %";
    // A heading counts from its own first character on, so its name already shows while it is
    // being typed itself.
    const auto after = std::upper_bound(headings.begin(), headings.end(), position,
                                        [](std::size_t at, const Heading& heading) { return at < heading.offset; });
    if (after == headings.begin())
        return caption;
    Text heading = std::prev(after)->text;
    // A longer heading keeps 21 characters, which with the three dots makes 24.
    if (heading.size() > HeadingShown)
        heading = heading.substr(0, HeadingShown - 3) + "...";
    return heading + Dash() + caption;
}

int PercentDone(std::size_t position, std::size_t length)
{
    if (length == 0 || position >= length)
        return 100;
    // The division rounds down, so 999 of 1000 is still 99. An empty text counts as done above,
    // which also avoids dividing by zero.
    return static_cast<int>(static_cast<unsigned long long>(position) * 100 / length);
}

Text TextMenuCaption(const Text& title, std::size_t position, std::size_t length)
{
    return title + Dash() + std::to_string(PercentDone(position, length)) + " %";
}
