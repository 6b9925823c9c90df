/*
 * Converts between Windows-1251 bytes, Unicode code points and UTF-8, cuts file content into lines
 * and reads regular files into memory. One table for the upper 128 bytes serves both directions:
 * ToUnicode indexes it, and FromUnicode searches it backwards. The string converters FromUtf8 and
 * ToUtf8 are loops over those two. The file readers return raw bytes and do no decoding, so a
 * caller picks the conversion itself.
 */
#include "core/text/text.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Code points of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Picks the sequence length by the size of the code point, then spreads its bits six to a byte
// from the right. Ё (0x0401) becomes 0xC0 | 0x10 and 0x80 | 0x01, the bytes D0 81.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

namespace cp1251 {

char32_t ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char32_t(byte) : char32_t(HighHalf[byte - 0x80]);
}

std::optional<unsigned char> FromUnicode(char32_t codePoint)
{
    if (codePoint < 0x80)
        return static_cast<unsigned char>(codePoint);
    // The letters lie in one unbroken run in both sets, so an offset replaces the search. Ё and ё
    // are outside that run and are found by the loop below: 0x0401 is entry 40, which gives 0xA8.
    if (codePoint >= 0x0410 && codePoint <= 0x044F)  // the common case: а..я, А..Я
        return static_cast<unsigned char>(codePoint - 0x0410 + 0xC0);
    for (std::size_t i = 0; i < HighHalf.size(); ++i) {
        if (HighHalf[i] == codePoint)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

Text FromUtf8(std::string_view utf8)
{
    Text out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a sequence.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = extra >= 0 && i + extra < utf8.size() + 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + k >= utf8.size()) { valid = false; break; }
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) { valid = false; break; }
            c = (c << 6) | (next & 0x3F);
        }
        // Only the one byte is skipped after a failure, so that decoding can pick up again at the
        // very next byte. A cut sequence E2 80 at the end therefore gives two question marks, not
        // one.
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        i += extra + 1;
        const auto byte = FromUnicode(c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

std::string ToUtf8(std::string_view text)
{
    std::string out;
    // A Russian letter takes two bytes in UTF-8. Signs such as the long dash take three, so this
    // is a first guess and the string may still grow.
    out.reserve(text.size() * 2);
    for (char c : text)
        AppendUtf8(out, ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace cp1251

Text CharAt(const Text& text, int position)
{
    // The lower bound is tested first, so position - 1 below can never be negative.
    if (position < 1 || position > static_cast<int>(text.size()))
        return {};
    return Text(1, text[position - 1]);
}

std::vector<Text> SplitLines(std::string_view content)
{
    const auto nul = content.find('\0');
    if (nul != std::string_view::npos)
        content = content.substr(0, nul);
    std::vector<Text> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < content.size()) {
        const char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(content.substr(start, i - start));
            // CR LF has to be stepped over as a pair, or its LF would count as a second, empty
            // line. "a\r\n\nb" gives "a", "" and "b".
            i += (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Keeps a last line that has no line end; empty content gives no lines at all.
    if (start < content.size())
        lines.emplace_back(content.substr(start));
    return lines;
}

std::optional<std::string> ReadOpenFile(int fd)
{
    struct stat st {};
    // The type is checked before the first read, since a device may never come to an end. The
    // descriptor stays open on every return: closing it is up to the caller.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string content;
    // The size only saves reallocations. The loop below goes on until read reports the end, so a
    // file that has grown since is still read whole.
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        // An interrupted read is tried again. Any other error drops what was read so far, so a
        // caller never takes part of a file for the whole.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            content.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0)
            return content;
        else if (errno != EINTR)
            return std::nullopt;
    }
}

std::optional<std::string> ReadWholeFile(const std::string& fileName)
{
    // Without O_NONBLOCK a FIFO blocks the open until a writer comes; only a
    // regular file is read, so a link to /dev/zero is not read for ever.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    auto content = ReadOpenFile(fd);
    ::close(fd);
    return content;
}
