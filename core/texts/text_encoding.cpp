/*
 * Guesses the encoding of a text from its bytes and then decodes it one code point at a time.
 * DetectEncoding goes from the surest sign to the weakest: byte order marks, then a check for
 * binary data, then valid UTF-8, and last a count of letters that separates Windows-1251 from
 * KOI8-R. Its guess, with the length of the mark, is what CodePoints is built from. Both halves
 * share Utf8At, so they agree on what counts as a broken sequence.
 */
#include "core/texts/text_encoding.h"

#include "core/text/text.h"

#include <array>

namespace {

// substr stops at the end of the bytes, so a file shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

unsigned char Byte(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The length of the UTF-8 sequence at `i` and its code point; 0 when it is
// broken (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, beyond U+10FFFF).
std::size_t Utf8At(std::string_view bytes, std::size_t i, char32_t& codePoint)
{
    // `i` must lie inside the bytes. On a result of 0 the code point may hold a half-built value,
    // so callers look at the length first.
    const unsigned char lead = Byte(bytes, i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length;
    // The smallest code point that needs this length. C0 80 decodes to 0, which is below 0x80, and
    // is refused as overlong.
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, least = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, least = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, least = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = Byte(bytes, i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Empty input passes, which is how an empty text comes to be detected as UTF-8.
bool IsValidUtf8(std::string_view bytes)
{
    char32_t codePoint;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8At(bytes, i, codePoint);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// KOI8-R's letters from C0 on: the lower-case ones, then the capitals in the
// same order.
constexpr std::u32string_view Koi8Letters =
    U"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";

char32_t Koi8ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    // The table starts at C0, so the byte C1 is entry 1, the letter «а».
    if (byte >= 0xC0)
        return Koi8Letters[byte - 0xC0];
    switch (byte) {
    case 0x9A: return 0x00A0;  // no-break space
    case 0xA3: return 0x0451;  // ё
    case 0xB3: return 0x0401;  // Ё
    case 0xBF: return 0x00A9;  // ©
    default: return 0x2500;    // the rest are box-drawing and other signs no text needs
    }
}

bool IsControl(unsigned char byte)
{
    // Bytes from 0x80 up are not counted here, because in the single-byte code pages they may be
    // letters.
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v') || byte == 0x7F;
}

// Setting bit 0x20 folds the capitals onto the small letters; bytes from 0x80 up keep their top
// bit and fall outside the range.
bool IsAsciiLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

std::variant<EncodingGuess, EncodingProblem> SingleByteCodePage(std::string_view bytes)
{
    // The scores decide between the two code pages; the letter counts then decide whether the
    // winner is believable. Bytes from C0 up are letters in both, so they raise both letter counts
    // but only one score. «Мир» is CC E8 F0 in Windows-1251, which scores 2 to 1 for Windows, and
    // ED C9 D2 in KOI8-R, which scores 2 to 1 for KOI8-R.
    std::size_t upper = 0, windowsScore = 0, koiScore = 0, windowsLetters = 0, koiLetters = 0, insideLatin = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char byte = Byte(bytes, i);
        if (byte < 0x80)
            continue;
        ++upper;
        if (byte >= 0xE0)
            ++windowsScore;
        if (byte >= 0xC0 && byte < 0xE0)
            ++koiScore;
        // «» – — … ё № and the no-break space in Windows-1251; ё and the no-break space in KOI8-R.
        if (byte == 0xAB || byte == 0xBB || byte == 0x96 || byte == 0x97 || byte == 0x85 || byte == 0xB8 ||
            byte == 0xB9 || byte == 0xA0)
            ++windowsScore, ++windowsLetters;
        if (byte == 0xA3 || byte == 0x9A)
            ++koiScore, ++koiLetters;
        if (byte >= 0xC0 || byte == 0xA8)
            ++windowsLetters;
        if (byte >= 0xC0 || byte == 0xB3)
            ++koiLetters;
        // An upper byte touching an ASCII letter hints at an accented letter in a Latin word, as
        // in "café".
        if ((i > 0 && IsAsciiLetter(Byte(bytes, i - 1))) || (i + 1 < bytes.size() && IsAsciiLetter(Byte(bytes, i + 1))))
            ++insideLatin;
    }
    // A tie goes to Windows-1251.
    const bool windows = windowsScore >= koiScore;
    const std::size_t letters = windows ? windowsLetters : koiLetters;
    // At least half of the upper bytes must be letters, and at most a quarter may touch Latin
    // ones. Of 10 upper bytes, 5 letters are enough, and 2 beside Latin letters pass while 3 do
    // not.
    if (letters * 2 < upper || insideLatin * 4 > upper)
        return EncodingProblem::Unknown;
    return EncodingGuess{windows ? TextEncoding::Windows1251 : TextEncoding::Koi8R, 0};
}

}  // namespace

std::variant<EncodingGuess, EncodingProblem> DetectEncoding(std::string_view bytes)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        if (!IsValidUtf8(bytes.substr(3)))
            return EncodingProblem::Unknown;
        if (bytes.find('\0') != std::string_view::npos)
            return EncodingProblem::Binary;
        return EncodingGuess{TextEncoding::Utf8, 3};
    }
    // The UTF-16 marks must be tested before the search for NUL, since every ASCII character in
    // UTF-16 carries a zero byte.
    if (StartsWith(bytes, "\xFF\xFE"))
        return EncodingGuess{TextEncoding::Utf16LittleEndian, 2};
    if (StartsWith(bytes, "\xFE\xFF"))
        return EncodingGuess{TextEncoding::Utf16BigEndian, 2};
    // Text has no NUL, and control characters only here and there.
    std::size_t controls = 0;
    for (char c : bytes) {
        if (c == '\0')
            return EncodingProblem::Binary;
        controls += IsControl(static_cast<unsigned char>(c));
    }
    // One control character in a hundred bytes is tolerated: in 200 bytes 2 pass and 3 make the
    // file binary.
    if (controls * 100 > bytes.size())
        return EncodingProblem::Binary;
    if (IsValidUtf8(bytes))
        return EncodingGuess{TextEncoding::Utf8, 0};
    return SingleByteCodePage(bytes);
}

// Only a view is kept, so the bytes must outlive this object.
CodePoints::CodePoints(std::string_view bytes, EncodingGuess guess)
    : bytes(bytes), encoding(guess.encoding), at(guess.byteOrderMark)
{
}

std::optional<char32_t> CodePoints::Next()
{
    if (at >= bytes.size())
        return std::nullopt;
    switch (encoding) {
    case TextEncoding::Utf8: {
        char32_t codePoint;
        const std::size_t length = Utf8At(bytes, at, codePoint);
        // A broken sequence moves on by one byte, so the reader always makes progress and tries
        // again at the next byte.
        at += length == 0 ? 1 : length;
        return length == 0 ? ReplacementCharacter : codePoint;
    }
    case TextEncoding::Utf16LittleEndian:
    case TextEncoding::Utf16BigEndian: {
        const bool little = encoding == TextEncoding::Utf16LittleEndian;
        auto unit = [&](std::size_t i) -> char32_t {
            return little ? (Byte(bytes, i) | Byte(bytes, i + 1) << 8) : (Byte(bytes, i) << 8 | Byte(bytes, i + 1));
        };
        if (at + 2 > bytes.size()) {
            at = bytes.size();
            return ReplacementCharacter;
        }
        const char32_t first = unit(at);
        at += 2;
        if (first < 0xD800 || first > 0xDFFF)
            return first;
        // A low half with no high half before it, or a high half with no room for a second unit.
        if (first >= 0xDC00 || at + 2 > bytes.size())
            return ReplacementCharacter;
        const char32_t second = unit(at);
        // The second unit is not consumed here; the next call reads it as a character of its own.
        if (second < 0xDC00 || second > 0xDFFF)
            return ReplacementCharacter;
        at += 2;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
    case TextEncoding::Windows1251:
        return cp1251::ToUnicode(Byte(bytes, at++));
    case TextEncoding::Koi8R:
        return Koi8ToUnicode(Byte(bytes, at++));
    }
    return std::nullopt;
}
