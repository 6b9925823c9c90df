// Which of the encodings Russian texts come in a file is, told from its bytes,
// and its characters read back as Unicode code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

enum class TextEncoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Windows1251, Koi8R };

struct EncodingGuess {
    TextEncoding encoding = TextEncoding::Utf8;
    std::size_t byteOrderMark = 0;  // bytes of it at the start
    friend bool operator==(const EncodingGuess&, const EncodingGuess&) = default;
};

enum class EncodingProblem {
    Binary,   // NUL bytes or control characters: no text
    Unknown,  // text, but in none of the encodings read
};

// UTF-8 and UTF-16 by their byte order mark; without one, UTF-8 when the
// bytes are valid UTF-8 (plain ASCII too). Otherwise a single-byte Russian
// code page, told apart by the case of the letters, since running Russian
// text is mostly lower-case: Windows-1251 has the lower-case letters at
// E0..FF (and the typographic quotes, dashes and ё in 80..BF), KOI8-R at
// C0..DF. A text whose upper bytes are mostly no Russian letters in either,
// or sit inside Latin words (Latin-1, another code page), is Unknown.
std::variant<EncodingGuess, EncodingProblem> DetectEncoding(std::string_view bytes);

// The code points of bytes in a known encoding, after the byte order mark.
// What cannot be decoded (a lone surrogate, a broken UTF-8 sequence, an odd
// last byte of UTF-16) comes as U+FFFD.
class CodePoints {
public:
    CodePoints(std::string_view bytes, EncodingGuess guess);
    std::optional<char32_t> Next();

private:
    std::string_view bytes;
    TextEncoding encoding;
    std::size_t at;
};

constexpr char32_t ReplacementCharacter = 0xFFFD;
