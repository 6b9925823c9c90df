// Text inside the trainer is single-byte Windows-1251, as in its files.
// Positions given to the helpers here are 1-based, like the rest of the rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Text = std::string;  // Windows-1251 bytes

namespace cp1251 {

// The Unicode code point of one Windows-1251 byte. 0x98 is unassigned in the
// code page and maps to U+0098, so every byte survives a round trip.
char32_t ToUnicode(unsigned char byte);

// The Windows-1251 byte for a code point, if the code page holds it.
std::optional<unsigned char> FromUnicode(char32_t codePoint);

// UTF-8 text to Windows-1251; what the code page cannot hold becomes '?'.
Text FromUtf8(std::string_view utf8);
std::string ToUtf8(std::string_view text);

// А..я, Ё and ё: the letters of the Russian alphabet in the code page.
constexpr bool IsRussianLetter(unsigned char byte) { return byte >= 0xC0 || byte == 0xA8 || byte == 0xB8; }

}  // namespace cp1251

// The character at a 1-based position as a one-character string, or an empty
// string past either end.
Text CharAt(const Text& text, int position);

// Splits file content into lines: a line ends at CR LF, at a lone CR or at a
// lone LF; an end of line at the very end adds no empty line; a NUL byte ends
// the text.
std::vector<Text> SplitLines(std::string_view content);

// Reads a whole regular file, or returns nothing when it cannot be opened or
// read or is no regular file (a directory, a FIFO, a device), without waiting.
std::optional<std::string> ReadWholeFile(const std::string& fileName);

// The same for a file already open: from its current position to its end.
std::optional<std::string> ReadOpenFile(int fd);
