/*
 * Cuts a text into line offsets and lengths without copying any of it, paragraph by paragraph and
 * greedily from the left.
 */
#include "core/texts/text_lines.h"

std::vector<TextLine> BreakIntoLines(std::string_view text, std::size_t width)
{
    std::vector<TextLine> lines;
    // `width` must not be zero. The count is an estimate, as short lines need more.
    lines.reserve(text.size() / width + 1);
    auto add = [&](std::size_t begin, std::size_t end) {
        lines.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end - begin)});
    };
    std::size_t paragraph = 0;
    while (paragraph < text.size()) {
        std::size_t paragraphEnd = text.find('\n', paragraph);
        if (paragraphEnd == std::string_view::npos)
            paragraphEnd = text.size();
        std::size_t lineStart = paragraph;
        // An empty paragraph never enters this loop and gives no line.
        while (lineStart < paragraphEnd) {
            if (paragraphEnd - lineStart <= width) {
                add(lineStart, paragraphEnd);
                break;
            }
            // The last space that leaves the line within its width.
            const std::size_t space = text.rfind(' ', lineStart + width);
            // rfind may return the space just past the width, so a line can be exactly full: at
            // width 11, "hello brave world" gives "hello brave" and "world". A space at or before
            // the line's start is no use, as the line would be empty.
            if (space != std::string_view::npos && space > lineStart) {
                add(lineStart, space);
                lineStart = space + 1;
            } else {
                add(lineStart, lineStart + width);  // a word longer than a line
                lineStart += width;
                if (lineStart < paragraphEnd && text[lineStart] == ' ')
                    ++lineStart;
            }
        }
        paragraph = paragraphEnd + 1;
    }
    return lines;
}
