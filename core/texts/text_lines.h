// A prepared text cut into practice lines.
#pragma once

#include "core/text/text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct TextLine {
    std::uint32_t offset = 0;  // where it starts in the text
    std::uint32_t length = 0;
    friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Lines of at most `width` characters: every paragraph ('\n') starts a line,
// a line breaks at a space (which is not typed), and a word longer than a
// line is split into pieces of `width`.
std::vector<TextLine> BreakIntoLines(std::string_view text, std::size_t width);
