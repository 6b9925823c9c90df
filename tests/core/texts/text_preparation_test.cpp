/*
 * Checks the way from a file's raw bytes to a text that can be typed on the Russian layout.
 * DetectEncoding first names the encoding and how many bytes of mark to skip, or says that the
 * bytes are binary or unknown. PrepareText goes on from there: it replaces typographic characters,
 * leaves out what the layout lacks, joins wrapped lines into paragraphs and counts both kinds of
 * change. Its answer is a prepared text or a problem, and the last test checks the messages for
 * both.
 */
#include "core/texts/text_encoding.h"
#include "core/texts/text_preparation.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-16 bytes with their byte order mark, from UTF-8 text of the BMP.
std::string Utf16(const char* utf8, bool little)
{
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    const std::string text(utf8);
    // The header has no step because each branch moves on by the length of its own character: one,
    // two or three bytes.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        char32_t c;
        if (lead < 0x80) {
            c = lead, i += 1;
        } else if (lead < 0xE0) {
            // The lead byte gives its low five bits and the next byte six. The opening quote «,
            // stored as C2 AB, becomes 2 << 6 | 0x2B = 0xAB.
            c = (lead & 0x1F) << 6 | (text[i + 1] & 0x3F), i += 2;
        } else {
            c = (lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F), i += 3;
        }
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        // The braces build a string of exactly two characters, so a zero byte, as in every ASCII
        // character, is kept. Built from a C string, it would be cut off there.
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// KOI8-R bytes of Russian letters and ASCII.
std::string Koi8(const char* utf8)
{
    // The letters stand in the order of their KOI8-R codes from 0xC0 on, so a letter's index is
    // its distance from 0xC0: а has index 1 and becomes 0xC1. Ё and ё are not in the list, and
    // find would not locate them, so texts passed here must do without them.
    const std::u32string letters = U"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";
    std::string bytes;
    for (unsigned char c : cp1251::FromUtf8(utf8)) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        // The list holds Unicode characters while c is a code page byte, so it is converted before
        // the search.
        const char32_t code = cp1251::ToUnicode(c);
        bytes += static_cast<char>(0xC0 + letters.find(code));
    }
    return bytes;
}

}  // namespace

struct EncodingCase {
    const char* name;
    std::string bytes;
    // Either the encoding with the number of leading bytes to skip, or the reason why there is
    // none.
    std::variant<EncodingGuess, EncodingProblem> expected;
};

void PrintTo(const EncodingCase& row, std::ostream* out) { *out << row.name; }

class Encodings : public testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, AreToldApartFromTheBytes)
{
    EXPECT_EQ(DetectEncoding(GetParam().bytes), GetParam().expected);
}

// The quotes, dash, ellipsis and ё all exist in code page 1251, so one sentence can serve for
// UTF-8, both UTF-16 orders and windows-1251.
const char* const Sentence = "«Мастер и Маргарита» — роман, который читают все. Ёлка…\n";

// The number in a guess is the length of the byte order mark: 3 for UTF-8, 2 for UTF-16, 0 without
// one. Plain ASCII counts as UTF-8. A mark does not settle the matter alone: broken bytes behind a
// UTF-8 mark are still unknown. Control characters make a file binary even without a NUL, here 4
// among 54 bytes. The French row writes one e as \x65 because a plain e would be taken into the
// hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Rows, Encodings,
    testing::Values(
        EncodingCase{"utf8_with_bom", std::string("\xEF\xBB\xBF") + Sentence, EncodingGuess{TextEncoding::Utf8, 3}},
        EncodingCase{"utf8", Sentence, EncodingGuess{TextEncoding::Utf8, 0}},
        EncodingCase{"plain_ascii", "Just ASCII.\n", EncodingGuess{TextEncoding::Utf8, 0}},
        EncodingCase{"utf16_little_endian", Utf16(Sentence, true), EncodingGuess{TextEncoding::Utf16LittleEndian, 2}},
        EncodingCase{"utf16_big_endian", Utf16(Sentence, false), EncodingGuess{TextEncoding::Utf16BigEndian, 2}},
        EncodingCase{"windows1251", cp1251::FromUtf8(Sentence), EncodingGuess{TextEncoding::Windows1251, 0}},
        EncodingCase{"windows1251_capitals_only_a_few", cp1251::FromUtf8("ГЛАВА ПЕРВАЯ\nВ белом плаще с кровавым подбоем\n"),
                     EncodingGuess{TextEncoding::Windows1251, 0}},
        EncodingCase{"koi8r", Koi8("Мастер и Маргарита - роман, который читают все.\n"),
                     EncodingGuess{TextEncoding::Koi8R, 0}},
        EncodingCase{"nul_bytes_are_binary", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), EncodingProblem::Binary},
        EncodingCase{"control_characters_are_binary", std::string(50, 'a') + "\x01\x02\x03\x04", EncodingProblem::Binary},
        EncodingCase{"utf8_bom_then_broken_bytes", "\xEF\xBB\xBF\xD0\xD0\xD0", EncodingProblem::Unknown},
        EncodingCase{"latin1_french_is_unknown", "Caf\xE9 cr\xE8me br\xFBl\xE9\x65, d\xE9j\xE0 vu.\n", EncodingProblem::Unknown},
        EncodingCase{"utf8_cut_with_stray_bytes_is_unknown", "\xD0\x9C\xD0\xB0\xD1\x81\x80\x81\x82\x83\x84\x85\x86\x87",
                     EncodingProblem::Unknown}),
    [](const auto& info) { return std::string(info.param.name); });

// File bytes, the text they must become, and the two counts shown to the learner: characters
// replaced and characters left out.
struct PreparationCase {
    const char* name;
    std::string bytes;
    const char* expected;  // UTF-8
    std::size_t changed;
    std::size_t leftOut;
};

void PrintTo(const PreparationCase& row, std::ostream* out) { *out << row.name; }

class Preparation : public testing::TestWithParam<PreparationCase> {};

TEST_P(Preparation, LeavesWhatTheRussianLayoutTypesAndCountsTheRest)
{
    const auto prepared = PrepareText(GetParam().bytes);
    // Stops the test when a problem came back, since std::get on the wrong alternative would
    // throw.
    ASSERT_TRUE(std::holds_alternative<PreparedText>(prepared));
    const auto& text = std::get<PreparedText>(prepared);
    EXPECT_EQ(cp1251::ToUtf8(text.text), GetParam().expected);
    EXPECT_EQ(text.changed, GetParam().changed);
    EXPECT_EQ(text.leftOut, GetParam().leftOut);
}

// Quotes, dashes and special spaces count as changed, and so do soft hyphens and zero-width spaces
// although they vanish; letters and marks the layout lacks count as left out. Collapsed blanks
// count as neither. An apostrophe is dropped inside a word but becomes a double quote around one.
// Blank lines or indents mark wrapped text, where each joined line end is one change, hence 2 in
// those rows. With long lines every line is its own paragraph, even if a blank line occurs.
INSTANTIATE_TEST_SUITE_P(
    Rows, Preparation,
    testing::Values(
        PreparationCase{"quotes_and_dashes", "«Привет» — сказал „он“ – тихо.", R"("Привет" - сказал "он" - тихо.)", 6, 0},
        PreparationCase{"ellipsis_is_three_full_stops", "Ну…", "Ну...", 1, 0},
        PreparationCase{"minus_and_hyphens", "5 − 3 = 2, кто‑то", "5 - 3 = 2, кто-то", 2, 0},
        PreparationCase{"no_break_and_thin_spaces", "10\u00A0000\u2009руб.\u202Fи т.\u00A0д.", "10 000 руб. и т. д.", 4, 0},
        PreparationCase{"soft_hyphens_and_zero_width", "пере\u00ADнос сло\u200Bва", "перенос слова", 2, 0},
        PreparationCase{"latin_letters_left_out", "Это Hello мир!", "Это мир!", 0, 5},
        PreparationCase{"marks_the_layout_lacks_left_out", "а @ # $ & [ ] { } < > ' ` ~ ^ | б", "а б", 0, 15},
        PreparationCase{"marks_the_layout_has_kept", "!\"№;%:?*()_+-=.,\\/ 0123456789", "!\"№;%:?*()_+-=.,\\/ 0123456789", 0, 0},
        PreparationCase{"apostrophe_inside_a_word_left_out", "Д’Артаньян", "ДАртаньян", 0, 1},
        PreparationCase{"single_quotes_around_words", "‘да’ и ‚нет‘", "\"да\" и \"нет\"", 4, 0},
        PreparationCase{"stress_marks_left_out", "мо\u0301ре", "море", 0, 1},
        PreparationCase{"other_scripts_left_out", "мир Ωμέγα і ї", "мир", 0, 7},
        PreparationCase{"yo_kept", "Ёлка и ёж", "Ёлка и ёж", 0, 0},
        PreparationCase{"spaces_collapse_and_trim", "  много \t  пробелов  ", "много пробелов", 0, 0},
        PreparationCase{"wrapped_lines_with_blank_lines_between_paragraphs",
                        "Первая строка\nвторая строка.\n\n\nНовый абзац\nещё.\n", "Первая строка вторая строка.\nНовый абзац ещё.", 2, 0},
        PreparationCase{"wrapped_lines_with_indented_paragraphs", "    Один\nдва.\n    Три\nчетыре.\r\n",
                        "Один два.\nТри четыре.", 2, 0},
        PreparationCase{"lines_without_markers_each_a_paragraph", "Строка один\r\nСтрока два\rСтрока три\n",
                        "Строка один\nСтрока два\nСтрока три", 0, 0},
        PreparationCase{"long_lines_each_a_paragraph",
                        std::string(60, 'a') + " " + std::string(60, 'b') + " конец\nначало\n\nдалее",
                        "конец\nначало\nдалее", 0, 120},
        PreparationCase{"paragraph_separator", "Один\u2029Два\u2028три", "Один\nДва\nтри", 0, 0},
        PreparationCase{"windows1251_typography",
                        cp1251::FromUtf8("\xC2\xAB") + cp1251::FromUtf8("Да» — нет… №5"), R"("Да" - нет... №5)", 4, 0},
        PreparationCase{"koi8r_letters", Koi8("Привет, мир"), "Привет, мир", 0, 0},
        PreparationCase{"utf16_quotes", Utf16("«Ёж» — да", true), "\"Ёж\" - да", 3, 0},
        PreparationCase{"utf8_bom_is_no_character", "\xEF\xBB\xBF" "да", "да", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes that cannot become a text to type, and the problem that must be named.
struct ProblemCase {
    const char* name;
    std::string bytes;
    TextProblem expected;
};

void PrintTo(const ProblemCase& row, std::ostream* out) { *out << row.name; }

class PreparationProblems : public testing::TestWithParam<ProblemCase> {};

TEST_P(PreparationProblems, AreNamed)
{
    // The same entry point as in the table above; success and failure differ only in which
    // alternative the result holds.
    const auto prepared = PrepareText(GetParam().bytes);
    ASSERT_TRUE(std::holds_alternative<TextProblem>(prepared));
    EXPECT_EQ(std::get<TextProblem>(prepared), GetParam().expected);
}

// NothingToType means that only blanks remain, while NoRussianLetters means digits or marks are
// left but no letter to go with them. Zero bytes are normal in UTF-16, so it is the NUL characters
// after decoding that make that row binary. Rows with a NUL pass their length, or the string would
// end at it.
INSTANTIATE_TEST_SUITE_P(
    Rows, PreparationProblems,
    testing::Values(ProblemCase{"nothing_typable", "Hello <world> & ~ @", TextProblem::NothingToType},
                    ProblemCase{"only_spaces", " \n \t\n", TextProblem::NothingToType},
                    // Left as ". 1984, \" \" ." it would train the marks between the words.
                    ProblemCase{"english_text", "The fox. It was 1984, \"Big Brother\" watched.",
                                TextProblem::NoRussianLetters},
                    ProblemCase{"other_alphabets_only", "Ωμέγα - і ї!", TextProblem::NoRussianLetters},
                    ProblemCase{"binary", std::string("PK\3\4\0\0\x14\0", 8), TextProblem::Binary},
                    ProblemCase{"utf16_with_nul_characters", Utf16("да", true) + std::string("\0\0\0\0", 4), TextProblem::Binary},
                    ProblemCase{"unknown_encoding", "r\xE9sum\xE9 na\xEFve", TextProblem::UnknownEncoding}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreparationMessages, SayWhatWasChangedOrWhatIsWrong)
{
    // Filled in by hand, because the report is worded from the two counts alone; the text itself
    // stays empty.
    PreparedText text;
    text.changed = 12;
    text.leftOut = 3;
    EXPECT_EQ(cp1251::ToUtf8(PreparationReport(text)), "Текст открыт. Заменено знаков: 12, пропущено: 3.");
    // With both counts at zero the sentence changes altogether instead of reporting two zeros.
    EXPECT_EQ(cp1251::ToUtf8(PreparationReport(PreparedText{})),
              "Текст открыт. Все знаки печатаются на русской раскладке.");
    // The caller supplies the opening words, file name and quotes included, and the message only
    // adds what is wrong.
    EXPECT_EQ(cp1251::ToUtf8(ProblemMessage(TextProblem::Binary, W("Файл «a.txt»"))),
              "Файл «a.txt» — не текст: в нём двоичные данные.");
    EXPECT_EQ(cp1251::ToUtf8(ProblemMessage(TextProblem::NoRussianLetters, W("Файл «a.txt»"))),
              "Файл «a.txt» — в нём нет русских букв, а латинские и другие буквы на русской раскладке не печатаются.");
}
