#include "core/key_translation/key_translation.h"
#include "core/keyboard/keyboard.h"
#include "support/temp_dir.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr bool Caps = true;
constexpr bool Off = false, On = true;  // the Russian layout emulated

// A key press as Qt's xcb platform delivers it under the named layout (the
// rows were read from real X key events), and the byte judged.
struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;  // UTF-8; "" for none
    std::uint32_t keycode;
    bool capsLock;
    bool emulated;
    const char* judged;  // UTF-8, one character; nullptr for nothing
};

constexpr Qt::Key Cyrillic(char16_t upper) { return static_cast<Qt::Key>(upper); }

const Case kCases[] = {
    // us
    {"us: a", Qt::Key_A, None, "a", 38, false, Off, "a"},
    {"us: a, emulated", Qt::Key_A, None, "a", 38, false, On, "ф"},
    {"us: Shift+a, emulated", Qt::Key_A, Shift, "A", 38, false, On, "Ф"},
    {"us: ; [ ] ' , . ` are Russian letters", Qt::Key_Semicolon, None, ";", 47, false, On, "ж"},
    {"us: [", Qt::Key_BracketLeft, None, "[", 34, false, On, "х"},
    {"us: ]", Qt::Key_BracketRight, None, "]", 35, false, On, "ъ"},
    {"us: '", Qt::Key_Apostrophe, None, "'", 48, false, On, "э"},
    {"us: ,", Qt::Key_Comma, None, ",", 59, false, On, "б"},
    {"us: .", Qt::Key_Period, None, ".", 60, false, On, "ю"},
    {"us: `", Qt::Key_QuoteLeft, None, "`", 49, false, On, "ё"},
    {"us: Shift+`", Qt::Key_AsciiTilde, Shift, "~", 49, false, On, "Ё"},
    {"us: / is the full stop", Qt::Key_Slash, None, "/", 61, false, On, "."},
    {"us: Shift+/ is the comma", Qt::Key_Question, Shift, "?", 61, false, On, ","},
    {"us: Shift+2", Qt::Key_At, Shift, "@", 11, false, On, "\""},
    {"us: Shift+3", Qt::Key_NumberSign, Shift, "#", 12, false, On, "№"},
    {"us: Shift+4", Qt::Key_Dollar, Shift, "$", 13, false, On, ";"},
    {"us: Shift+6", Qt::Key_AsciiCircum, Shift, "^", 15, false, On, ":"},
    {"us: Shift+7", Qt::Key_Ampersand, Shift, "&", 16, false, On, "?"},
    {"us: \\", Qt::Key_Backslash, None, "\\", 51, false, On, "\\"},
    {"us: Shift+\\", Qt::Key_Bar, Shift, "|", 51, false, On, "/"},
    {"us: space", Qt::Key_Space, None, " ", 65, false, On, " "},
    {"us: 1", Qt::Key_1, None, "1", 10, false, On, "1"},
    {"us: Caps Lock a, emulated", Qt::Key_A, None, "A", 38, Caps, On, "Ф"},
    {"us: Caps Lock Shift+a, emulated", Qt::Key_A, Shift, "a", 38, Caps, On, "ф"},
    {"us: Caps Lock ; (a letter), emulated", Qt::Key_Semicolon, None, ";", 47, Caps, On, "Ж"},
    {"us: Caps Lock / (not a letter), emulated", Qt::Key_Slash, None, "/", 61, Caps, On, "."},
    {"us: Caps Lock 1, emulated", Qt::Key_1, None, "1", 10, Caps, On, "1"},
    {"us: Caps Lock a", Qt::Key_A, None, "A", 38, Caps, Off, "A"},
    {"us: Tab", Qt::Key_Tab, None, "\t", 23, false, On, "\t"},
    {"us: Enter", Qt::Key_Return, None, "\r", 36, false, On, "\r"},
    {"us: Backspace", Qt::Key_Backspace, None, "\b", 22, false, On, "\b"},
    {"us: Escape", Qt::Key_Escape, None, "\x1b", 9, false, On, "\x1b"},
    {"us: keypad 1 keeps its text", Qt::Key_1, Qt::KeypadModifier, "1", 87, false, On, "1"},
    {"us: a key the table does not know keeps its text", Qt::Key_A, None, "a", 8, false, On, "a"},
    {"us: Delete", Qt::Key_Delete, None, "\x7f", 119, false, Off, nullptr},
    {"us: Delete, emulated", Qt::Key_Delete, None, "\x7f", 119, false, On, nullptr},
    {"us: Shift+Tab", Qt::Key_Backtab, Shift, "", 23, false, Off, "\t"},
    {"us: Ctrl+A", Qt::Key_A, Ctrl, "\x01", 38, false, Off, "\x01"},
    {"us: Ctrl+A, emulated", Qt::Key_A, Ctrl, "\x01", 38, false, On, "\x01"},
    {"us: Ctrl+H is Backspace", Qt::Key_H, Ctrl, "\b", 43, false, Off, "\b"},
    {"us: Ctrl+[ is Escape", Qt::Key_BracketLeft, Ctrl, "\x1b", 34, false, On, "\x1b"},
    {"us: Ctrl+Tab", Qt::Key_Tab, Ctrl, "\t", 23, false, On, "\t"},
    {"us: Ctrl+1 types 1", Qt::Key_1, Ctrl, "1", 10, false, Off, "1"},
    {"us: Alt+a", Qt::Key_A, Alt, "a", 38, false, Off, nullptr},
    {"us: Alt+a, emulated", Qt::Key_A, Alt, "a", 38, false, On, nullptr},
    {"us: Ctrl+Alt+a", Qt::Key_A, Ctrl | Alt, "\x01", 38, false, Off, nullptr},
    {"us: Super+a", Qt::Key_A, Qt::MetaModifier, "a", 38, false, On, nullptr},
    {"us: Alt+space", Qt::Key_Space, Alt, " ", 65, false, Off, nullptr},
    {"us: Alt+Escape is Escape", Qt::Key_Escape, Alt, "\x1b", 9, false, On, "\x1b"},
    {"us: Alt+Backspace is Backspace", Qt::Key_Backspace, Alt, "\b", 22, false, Off, "\b"},
    {"de: Alt with the dead ^, emulated", Qt::Key_Dead_Circumflex, Alt, "", 49, false, On, nullptr},
    {"us: Shift alone", Qt::Key_Shift, Shift, "", 50, false, On, nullptr},
    {"us: Caps Lock itself", Qt::Key_CapsLock, None, "", 66, false, On, nullptr},
    {"us: left arrow", Qt::Key_Left, None, "", 113, false, On, nullptr},
    {"us: F10", Qt::Key_F10, None, "", 76, false, On, nullptr},
    {"us: Alt+F4", Qt::Key_F4, Alt, "", 70, false, On, nullptr},
    // de: Y and Z trade places, the umlauts stand where the US layout has punctuation
    {"de: z", Qt::Key_Z, None, "z", 29, false, Off, "z"},
    {"de: z, emulated", Qt::Key_Z, None, "z", 29, false, On, "н"},
    {"de: y, emulated", Qt::Key_Y, None, "y", 52, false, On, "я"},
    {"de: Shift+y, emulated", Qt::Key_Y, Shift, "Y", 52, false, On, "Я"},
    {"de: ö, outside the code page", Qt::Key_Odiaeresis, None, "ö", 47, false, Off, nullptr},
    {"de: ö, emulated", Qt::Key_Odiaeresis, None, "ö", 47, false, On, "ж"},
    {"de: ü, emulated", Qt::Key_Udiaeresis, None, "ü", 34, false, On, "х"},
    {"de: the dead ^, emulated", Qt::Key_Dead_Circumflex, None, "", 49, false, On, "ё"},
    {"de: the dead ^", Qt::Key_Dead_Circumflex, None, "", 49, false, Off, nullptr},
    {"de: Shift+2, emulated", Qt::Key_QuoteDbl, Shift, "\"", 11, false, On, "\""},
    {"de: Ctrl+Z is the Z of the layout", Qt::Key_Z, Ctrl, "\x1a", 29, false, On, "\x1a"},
    // fr (AZERTY)
    {"fr: a, emulated", Qt::Key_A, None, "a", 24, false, On, "й"},
    {"fr: q, emulated", Qt::Key_Q, None, "q", 38, false, On, "ф"},
    {"fr: , emulated", Qt::Key_Comma, None, ",", 58, false, On, "ь"},
    {"fr: &, emulated", Qt::Key_Ampersand, None, "&", 10, false, On, "1"},
    {"fr: Shift+& (1), emulated", Qt::Key_1, Shift, "1", 10, false, On, "!"},
    {"fr: é, outside the code page", Qt::Key_Eacute, None, "é", 11, false, Off, nullptr},
    {"fr: é, emulated", Qt::Key_Eacute, None, "é", 11, false, On, "2"},
    {"fr: Ctrl+A is the A of the layout", Qt::Key_A, Ctrl, "\x01", 24, false, On, "\x01"},
    // Dvorak
    {"dvorak: ', emulated", Qt::Key_Apostrophe, None, "'", 24, false, On, "й"},
    // ru: the same with the option and without
    {"ru: ф", Cyrillic(u'Ф'), None, "ф", 38, false, Off, "ф"},
    {"ru: ф, emulated", Cyrillic(u'Ф'), None, "ф", 38, false, On, "ф"},
    {"ru: Shift+ф", Cyrillic(u'Ф'), Shift, "Ф", 38, false, Off, "Ф"},
    {"ru: Caps Lock ф", Cyrillic(u'Ф'), None, "Ф", 38, Caps, Off, "Ф"},
    {"ru: Caps Lock ф, emulated", Cyrillic(u'Ф'), None, "Ф", 38, Caps, On, "Ф"},
    {"ru: Shift+3", Qt::Key_NumberSign, Shift, "№", 12, false, Off, "№"},
    {"ru: Ctrl+ф is Ctrl+A", Cyrillic(u'Ф'), Ctrl, "ф", 38, false, Off, "\x01"},
    {"ru: Ctrl+ф is Ctrl+A, emulated", Cyrillic(u'Ф'), Ctrl, "ф", 38, false, On, "\x01"},
    {"ru: Ctrl+р is Ctrl+H, Backspace", Cyrillic(u'Р'), Ctrl, "р", 43, false, Off, "\b"},
    {"ru: Ctrl+х is Ctrl+[, Escape", Cyrillic(u'Х'), Ctrl, "х", 34, false, Off, "\x1b"},
    {"ru: Ctrl+ф with no keycode known", Qt::Key_unknown, Ctrl, "ф", 0, false, Off, "\x01"},
    {"ru: Alt+ф", Cyrillic(u'Ф'), Alt, "ф", 38, false, Off, nullptr},
    {"ru: a character outside the code page", Qt::Key_unknown, None, "←", 0, false, Off, nullptr},
    {"ru: two characters at once", Qt::Key_unknown, None, "ао", 0, false, Off, nullptr},
};

TEST(JudgedKey, KeysAsTheLearnerMeantThem)
{
    for (const Case& c : kCases) {
        KeyPress press;
        press.key = c.key;
        press.modifiers = c.modifiers;
        const auto codePoints = QString::fromUtf8(c.text).toUcs4();
        if (codePoints.size() == 1)
            press.character = codePoints.front();
        press.keycode = c.keycode;
        press.capsLock = c.capsLock;
        const std::optional<unsigned char> judged = JudgedKey(press, c.emulated);
        if (c.judged == nullptr) {
            EXPECT_EQ(judged, std::nullopt) << c.what;
        } else {
            const Text expected = W(c.judged);
            ASSERT_EQ(expected.size(), 1u) << c.what;
            EXPECT_EQ(judged, std::optional<unsigned char>(static_cast<unsigned char>(expected[0]))) << c.what;
        }
    }
}

// The keyboard window lights the key of the next character; with the layout
// emulated that must be the physical key that types it.
TEST(RussianKeyAt, TypesWhatTheKeyboardWindowShowsOnThatKey)
{
    struct Row {
        const Text& captions;
        std::uint32_t firstKeycode;
    };
    const Row rows[] = {{UpperRowKeys, 24}, {HomeRowKeys, 38}, {LowerRowKeys, 52}};
    for (const Row& row : rows)
        for (std::size_t i = 0; i < row.captions.size(); ++i) {
            const RussianKey* key = RussianKeyAt(row.firstKeycode + static_cast<std::uint32_t>(i));
            ASSERT_NE(key, nullptr) << row.firstKeycode + i;
            EXPECT_EQ(UpperCase(Text(1, static_cast<char>(key->plain))), Text(1, row.captions[i])) << i;
            if (key->letter)
                EXPECT_EQ(Text(1, static_cast<char>(key->shifted)), UpperCase(Text(1, static_cast<char>(key->plain))));
        }
    // The number row as drawn: Ё, the digits, - = and the key above Enter.
    const std::uint32_t numberRow[] = {49, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 51};
    for (std::size_t i = 0; i < std::size(numberRow); ++i) {
        const RussianKey* key = RussianKeyAt(numberRow[i]);
        ASSERT_NE(key, nullptr) << numberRow[i];
        EXPECT_EQ(UpperCase(Text(1, static_cast<char>(key->plain))), Text(1, NumberRowKeys[i])) << i;
    }
}

TEST(RussianKeyAt, KnowsTheFortyEightCharacterKeysOnly)
{
    int known = 0;
    for (std::uint32_t keycode = 0; keycode < 300; ++keycode)
        known += RussianKeyAt(keycode) != nullptr;
    EXPECT_EQ(known, 48);
    EXPECT_EQ(RussianKeyAt(65)->plain, ' ');
    EXPECT_EQ(RussianKeyTyping(static_cast<unsigned char>(W("Ж")[0])), RussianKeyAt(47));
}

}  // namespace
