/*
 * Turns a text into the Windows-1251 bytes the Russian layout can type, in two passes over the
 * same input. LookAtLines first measures the lines and counts control characters, which settles
 * whether a line break ends a paragraph and whether the input is text at all. PrepareText then
 * reads the code points again through Reader, replaces or drops what has no key, and counts both.
 * Separators are not written when read but kept as pending flags, which emit turns into one space
 * or line feed before the next typable character. The last two functions word the result for the
 * learner.
 */
#include "core/texts/text_preparation.h"

#include <algorithm>
#include <optional>

namespace {

// A line longer than this is no hard-wrapped line: every line is a paragraph.
constexpr std::size_t LongestWrappedLine = 100;

bool IsLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x85 || c == 0x2028; }

bool IsAsciiSpace(char32_t c) { return c == ' ' || c == '\t'; }

bool IsOtherSpace(char32_t c)
{
    return c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0x1680;
}

bool IsSpace(char32_t c) { return IsAsciiSpace(c) || IsOtherSpace(c); }

// Soft hyphens and zero-width characters: nothing to see, nothing to type.
bool IsInvisible(char32_t c)
{
    return c == 0x00AD || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

bool IsCombiningMark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

bool IsLetter(char32_t c)
{
    // The signs × (U+00D7) and ÷ (U+00F7) lie inside the Latin range and are no letters; the last
    // range takes in Greek and Cyrillic.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x00C0 && c <= 0x024F && c != 0x00D7 && c != 0x00F7) ||
           (c >= 0x0370 && c <= 0x052F);
}

// The marks of the Russian layout besides the letters and digits.
bool IsTypableAscii(char32_t c)
{
    constexpr std::string_view marks = "!\"%()*+,-./:;=?\\_";
    // The range test must come before the cast, which keeps the low byte alone: U+0121 would
    // become 0x21 and pass for an exclamation mark.
    return (c >= '0' && c <= '9') || (c < 0x80 && marks.find(static_cast<char>(c)) != std::string_view::npos);
}

std::optional<unsigned char> TypableByte(char32_t c)
{
    if (IsTypableAscii(c))
        return static_cast<unsigned char>(c);
    if ((c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451 || c == 0x2116)  // А..я, Ё, ё, №
        return cp1251::FromUnicode(c);
    return std::nullopt;
}

bool IsDoubleQuote(char32_t c)
{
    return c == 0x00AB || c == 0x00BB || (c >= 0x201C && c <= 0x201F) || c == 0x2039 || c == 0x203A || c == 0x2033;
}

bool IsSingleQuote(char32_t c) { return (c >= 0x2018 && c <= 0x201B) || c == 0x2032 || c == 0x02BC; }

bool IsDash(char32_t c) { return (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0x2043 || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D; }

// One pass over the code points with the one after each in view.
class Reader {
public:
    // Decodes one code point ahead at once, so that Peek answers before the first Next.
    Reader(std::string_view bytes, EncodingGuess guess) : points(bytes, guess) { next = Decoded(); }
    std::optional<char32_t> Next()
    {
        const auto current = next;
        if (current)
            next = Decoded();
        return current;
    }
    std::optional<char32_t> Peek() const { return next; }

private:
    // CR LF is one line break.
    std::optional<char32_t> Decoded()
    {
        auto c = points.Next();
        // Left as two breaks, CR LF would look like a line end and a blank line, and each line of
        // such a file would become a paragraph.
        if (c == U'\r' && pendingLf()) {
            points.Next();
            return U'\n';
        }
        return c;
    }
    bool pendingLf()
    {
        // The look ahead runs on a copy, so a lone CR leaves the reader where it was.
        CodePoints copy = points;
        return copy.Next() == U'\n';
    }
    CodePoints points;
    std::optional<char32_t> next;
};

struct Layout {
    bool everyLineAParagraph = false;
    std::size_t controls = 0;
    std::size_t characters = 0;
    bool hasNul = false;
};

Layout LookAtLines(std::string_view bytes, EncodingGuess guess)
{
    Layout layout;
    Reader reader(bytes, guess);
    // A marker is a line with text that follows a blank line or is indented.
    std::size_t length = 0, longest = 0, markers = 0;
    bool blank = true, first = true, indented = false, afterBlank = false;
    auto endLine = [&] {
        if (blank) {
            afterBlank = true;
        } else {
            // The first line with text has no paragraph above it, so its indent or the blank lines
            // before it prove nothing.
            if (!first && (afterBlank || indented))
                ++markers;
            first = afterBlank = false;
        }
        longest = std::max(longest, length);
        length = 0;
        blank = true;
        indented = false;
    };
    while (const auto c = reader.Next()) {
        ++layout.characters;
        if (IsLineBreak(*c) || *c == 0x2029) {
            endLine();
            continue;
        }
        if (*c == 0)
            layout.hasNul = true;
        else if (*c < 0x20 && !IsSpace(*c))
            ++layout.controls;
        if (IsSpace(*c)) {
            indented = indented || (blank && length == 0);
        } else if (!IsInvisible(*c)) {
            blank = false;
        }
        ++length;
    }
    // The last line may have no break after it: in "a\n\nb" the marker b is counted only here.
    endLine();
    // Without markers the breaks cannot be told from wrapping, so each one counts; a longest line
    // of exactly 100 still passes for wrapped.
    layout.everyLineAParagraph = markers == 0 || longest > LongestWrappedLine;
    return layout;
}

}  // namespace

std::variant<PreparedText, TextProblem> PrepareText(std::string_view bytes)
{
    const auto guess = DetectEncoding(bytes);
    if (const auto* problem = std::get_if<EncodingProblem>(&guess))
        return *problem == EncodingProblem::Binary ? TextProblem::Binary : TextProblem::UnknownEncoding;
    return PrepareText(bytes, std::get<EncodingGuess>(guess));
}

std::variant<PreparedText, TextProblem> PrepareText(std::string_view bytes, EncodingGuess encoding)
{
    const Layout layout = LookAtLines(bytes, encoding);
    // One NUL is enough; other control characters may make up one in a hundred. Of 200 characters,
    // 2 controls pass (200 > 200 is false) and 3 do not.
    if (layout.hasNul || layout.controls * 100 > layout.characters)
        return TextProblem::Binary;

    PreparedText prepared;
    prepared.encoding = encoding;
    Text& out = prepared.text;
    // One byte a character read is room enough but for the odd ellipsis, and
    // no copy to shrink it doubles the text at its peak.
    out.reserve(layout.characters);
    bool spaceDue = false, paragraphDue = false;
    // A line break seen, and whether the next line turns out to go on the
    // paragraph (it starts with a character) or not (blank or indented).
    bool lineStart = true, lineHasText = false, joinDue = false;
    char32_t previous = 0;
    bool russianLetter = false, letterLeftOut = false;

    // No separator goes out before the first character, and a pending paragraph wins over a
    // pending space. Since the flags are spent only here, runs of blanks shrink to one separator
    // and those at the end of the text vanish.
    auto emit = [&](std::string_view what) {
        if (!out.empty() && out.back() != '\n') {
            if (paragraphDue)
                out += '\n';
            else if (spaceDue)
                out += ' ';
        }
        spaceDue = paragraphDue = false;
        out.append(what);
    };

    Reader reader(bytes, encoding);
    while (const auto read = reader.Next()) {
        const char32_t c = *read;
        // Taken before any branch can skip the character, so the apostrophe test sees the code
        // point right before it, be it a space or a mark.
        const char32_t before = previous;
        previous = c;
        if (IsLineBreak(c) || c == 0x2029) {
            if (c == 0x2029 || layout.everyLineAParagraph || !lineHasText) {
                paragraphDue = true;
                joinDue = false;
            } else {
                // Left open until the next line begins: a space or another break makes a paragraph
                // of it, a visible character a space.
                joinDue = true;
            }
            lineStart = true;
            lineHasText = false;
            continue;
        }
        if (IsSpace(c)) {
            if (IsOtherSpace(c))
                ++prepared.changed;
            if (lineStart && joinDue) {
                paragraphDue = true;  // an indented line starts a paragraph
                joinDue = false;
            }
            spaceDue = true;
            lineStart = false;
            continue;
        }
        if (IsInvisible(c)) {
            ++prepared.changed;
            continue;
        }
        if (IsCombiningMark(c)) {
            ++prepared.leftOut;
            continue;
        }
        lineStart = false;
        // Set for characters that are then left out too, so a line of Latin words is not taken for
        // a blank one.
        lineHasText = true;
        if (joinDue) {
            // A line break inside a paragraph: a space.
            ++prepared.changed;
            spaceDue = true;
            joinDue = false;
        }
        if (const auto byte = TypableByte(c)) {
            russianLetter = russianLetter || cp1251::IsRussianLetter(*byte);
            emit(std::string_view(reinterpret_cast<const char*>(&*byte), 1));
        } else if (IsDoubleQuote(c)) {
            ++prepared.changed;
            emit("\"");
        } else if (IsSingleQuote(c)) {
            const auto after = reader.Peek();
            // Between two letters it is an apostrophe, otherwise a quotation mark; that is why
            // Reader keeps the following code point in view.
            if (IsLetter(before) && after && IsLetter(*after)) {
                ++prepared.leftOut;  // an apostrophe (Д’Артаньян): the layout has none
            } else {
                ++prepared.changed;
                emit("\"");
            }
        } else if (IsDash(c)) {
            ++prepared.changed;
            emit("-");
        } else if (c == 0x2026) {
            ++prepared.changed;
            emit("...");
        } else {
            letterLeftOut = letterLeftOut || IsLetter(c);
            ++prepared.leftOut;
        }
    }
    if (out.empty())
        return TextProblem::NothingToType;
    // Digits and marks alone are accepted: "101" passes, while "Room 101" also leaves 101 but lost
    // letters on the way and is refused.
    if (!russianLetter && letterLeftOut)
        return TextProblem::NoRussianLetters;
    return prepared;
}

Text ProblemMessage(TextProblem problem, const Text& source)
{
    switch (problem) {
    case TextProblem::Binary:
        return source + cp1251::FromUtf8(" — не текст: в нём двоичные данные.");
    case TextProblem::UnknownEncoding:
        return source + cp1251::FromUtf8(
                            " — текст в неизвестной кодировке. Читаются UTF-8, UTF-16 (с меткой порядка байтов), "
                            "Windows-1251 и KOI8-R.");
    case TextProblem::NothingToType:
        return source + cp1251::FromUtf8(" — в нём нет ничего, что печатается на русской раскладке.");
    case TextProblem::NoRussianLetters:
        return source + cp1251::FromUtf8(
                            " — в нём нет русских букв, а латинские и другие буквы на русской раскладке не "
                            "печатаются.");
    }
    return source;
}

Text PreparationReport(const PreparedText& text)
{
    Text report = cp1251::FromUtf8("Текст открыт.");
    if (text.changed == 0 && text.leftOut == 0)
        return report + cp1251::FromUtf8(" Все знаки печатаются на русской раскладке.");
    // The digits and the full stop are ASCII, the same bytes in Windows-1251, and need no
    // conversion.
    return report + cp1251::FromUtf8(" Заменено знаков: ") + std::to_string(text.changed) +
           cp1251::FromUtf8(", пропущено: ") + std::to_string(text.leftOut) + ".";
}
