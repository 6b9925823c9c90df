// The real Russian words the word lines are made of (Words.txt), in the
// order of preference the list was made in: most preferred first.
#pragma once

#include "core/text/text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* WordListFileName = "Words.txt";

// True for the 33 lower-case Russian letters in Windows-1251 (а..я and ё).
inline bool IsLowerRussianLetter(unsigned char byte) { return byte >= 0xE0 || byte == 0xB8; }

class WordList {
public:
    WordList() = default;

    // The words of file content: one a line (LF or CR LF); lines starting
    // with '#' are the notice. A line that is no word of lower-case Russian
    // letters, or one longer than a practice line, is passed over, so that an
    // edited list can never put anything else into a line.
    static WordList FromContent(std::string_view content);

    // Reads a regular file; nothing when it cannot be opened or read or is
    // no regular file.
    static std::optional<WordList> FromFile(const std::string& fileName);

    std::size_t size() const { return starts.size(); }
    bool empty() const { return starts.empty(); }
    std::string_view operator[](std::size_t index) const;

private:
    // The words one after another without separators; word i runs from
    // starts[i] to the next start.
    std::string bytes;
    std::vector<std::uint32_t> starts;
};
