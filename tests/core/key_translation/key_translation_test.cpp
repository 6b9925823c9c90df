/*
 * Checks which byte JudgedKey gives for a key press, by walking one table of presses across
 * several keyboard layouts. Each row holds the raw parts of a press, which the single test at the
 * end assembles into a fresh KeyPress and hands over together with the emulation switch. The
 * expected character is written in UTF-8 and goes through W to become one byte of the code page
 * before the comparison. Rows share no state, so they can be added or reordered freely, and a new
 * case needs only a new row.
 */
#include "core/key_translation/key_translation.h"
#include "support/temp_dir.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>

namespace {

// Each modifier has its own bit, so that a row can join several: Ctrl | Alt is 2 | 4 = 6, and the
// loop takes the bits apart again with &.
enum Modifier : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4, Super = 8 };
// Two bool columns stand side by side in a row. Writing Caps in the first and Off or On in the
// second keeps them from being mistaken for each other.
constexpr bool Caps = true;
constexpr bool Off = false, On = true;  // the Russian layout emulated

// How the desktop names a key: by its printable ASCII character, as Delete
// or Shift+Tab, or not at all (Tab, Enter, F10, a Cyrillic letter, ö).
struct Key {
    NamedKey named;
    // Letters are in upper case whether or not Shift is held, while other keys carry the character
    // that Shift gives: '`' becomes '~'. Zero means that the key has no ASCII name.
    char ascii;
};
// Leaves the other field at NamedKey::Other, so the character alone identifies the key.
constexpr Key Named(char ascii) { return {NamedKey::Other, ascii}; }
constexpr Key Unnamed{NamedKey::Other, 0};
constexpr Key DeleteKey{NamedKey::Delete, 0};
constexpr Key BacktabKey{NamedKey::Backtab, 0};

// A key press as Qt's xcb platform delivers it under the named layout (the
// rows were read from real X key events), and the byte judged.
struct Case {
    // Printed when the row fails. The part before the first colon tells the layout; the loop does
    // not interpret it.
    const char* what;
    Key key;
    unsigned modifiers;
    // Becomes the character of the press only if it decodes to exactly one code point.
    const char* text;  // UTF-8; "" for none
    // Tells the place of the key, not its letter: 38 is a on us, q on fr and ф on ru. Zero is used
    // for presses whose keycode is not known.
    std::uint32_t keycode;
    bool capsLock;
    bool emulated;
    // Must be a character that W turns into a single byte. A null pointer expects no result at
    // all, which is not the same as a byte of value zero.
    const char* judged;  // UTF-8, one character; nullptr for nothing
};

// With emulation on, a printing key is judged by its place: keycode 24 gives й for both the French
// a and the Dvorak apostrophe. Control chords follow the layout instead, so the French Ctrl+A at
// keycode 24 stays \x01. Alt and Super suppress the result, except that Alt with Escape or
// Backspace still gives that key. Caps Lock swaps the case of letters only: with Shift it gives ф
// again, while the slash key still gives a full stop.
const Case Cases[] = {
    // us
    {"us: a", Named('A'), None, "a", 38, false, Off, "a"},
    {"us: a, emulated", Named('A'), None, "a", 38, false, On, "ф"},
    {"us: Shift+a, emulated", Named('A'), Shift, "A", 38, false, On, "Ф"},
    {"us: ; [ ] ' , . ` are Russian letters", Named(';'), None, ";", 47, false, On, "ж"},
    {"us: [", Named('['), None, "[", 34, false, On, "х"},
    {"us: ]", Named(']'), None, "]", 35, false, On, "ъ"},
    {"us: '", Named('\''), None, "'", 48, false, On, "э"},
    {"us: ,", Named(','), None, ",", 59, false, On, "б"},
    {"us: .", Named('.'), None, ".", 60, false, On, "ю"},
    {"us: `", Named('`'), None, "`", 49, false, On, "ё"},
    {"us: Shift+`", Named('~'), Shift, "~", 49, false, On, "Ё"},
    {"us: / is the full stop", Named('/'), None, "/", 61, false, On, "."},
    {"us: Shift+/ is the comma", Named('?'), Shift, "?", 61, false, On, ","},
    {"us: Shift+2", Named('@'), Shift, "@", 11, false, On, "\""},
    {"us: Shift+3", Named('#'), Shift, "#", 12, false, On, "№"},
    {"us: Shift+4", Named('$'), Shift, "$", 13, false, On, ";"},
    {"us: Shift+6", Named('^'), Shift, "^", 15, false, On, ":"},
    {"us: Shift+7", Named('&'), Shift, "&", 16, false, On, "?"},
    {"us: \\", Named('\\'), None, "\\", 51, false, On, "\\"},
    {"us: Shift+\\", Named('|'), Shift, "|", 51, false, On, "/"},
    {"us: space", Named(' '), None, " ", 65, false, On, " "},
    {"us: 1", Named('1'), None, "1", 10, false, On, "1"},
    {"us: Caps Lock a, emulated", Named('A'), None, "A", 38, Caps, On, "Ф"},
    {"us: Caps Lock Shift+a, emulated", Named('A'), Shift, "a", 38, Caps, On, "ф"},
    {"us: Caps Lock ; (a letter), emulated", Named(';'), None, ";", 47, Caps, On, "Ж"},
    {"us: Caps Lock / (not a letter), emulated", Named('/'), None, "/", 61, Caps, On, "."},
    {"us: Caps Lock 1, emulated", Named('1'), None, "1", 10, Caps, On, "1"},
    {"us: Caps Lock a", Named('A'), None, "A", 38, Caps, Off, "A"},
    {"us: Tab", Unnamed, None, "\t", 23, false, On, "\t"},
    {"us: Enter", Unnamed, None, "\r", 36, false, On, "\r"},
    {"us: Backspace", Unnamed, None, "\b", 22, false, On, "\b"},
    {"us: Escape", Unnamed, None, "\x1b", 9, false, On, "\x1b"},
    {"us: keypad 1 keeps its text", Named('1'), None, "1", 87, false, On, "1"},
    {"us: a key the table does not know keeps its text", Named('A'), None, "a", 8, false, On, "a"},
    {"us: Delete", DeleteKey, None, "\x7f", 119, false, Off, nullptr},
    {"us: Delete, emulated", DeleteKey, None, "\x7f", 119, false, On, nullptr},
    {"us: Shift+Tab", BacktabKey, Shift, "", 23, false, Off, "\t"},
    {"us: Ctrl+A", Named('A'), Ctrl, "\x01", 38, false, Off, "\x01"},
    {"us: Ctrl+A, emulated", Named('A'), Ctrl, "\x01", 38, false, On, "\x01"},
    {"us: Ctrl+H is Backspace", Named('H'), Ctrl, "\b", 43, false, Off, "\b"},
    {"us: Ctrl+[ is Escape", Named('['), Ctrl, "\x1b", 34, false, On, "\x1b"},
    {"us: Ctrl+Tab", Unnamed, Ctrl, "\t", 23, false, On, "\t"},
    {"us: Ctrl+1 types 1", Named('1'), Ctrl, "1", 10, false, Off, "1"},
    {"us: Alt+a", Named('A'), Alt, "a", 38, false, Off, nullptr},
    {"us: Alt+a, emulated", Named('A'), Alt, "a", 38, false, On, nullptr},
    {"us: Ctrl+Alt+a", Named('A'), Ctrl | Alt, "\x01", 38, false, Off, nullptr},
    {"us: Super+a", Named('A'), Super, "a", 38, false, On, nullptr},
    {"us: Alt+space", Named(' '), Alt, " ", 65, false, Off, nullptr},
    {"us: Alt+Escape is Escape", Unnamed, Alt, "\x1b", 9, false, On, "\x1b"},
    {"us: Alt+Backspace is Backspace", Unnamed, Alt, "\b", 22, false, Off, "\b"},
    {"de: Alt with the dead ^, emulated", Unnamed, Alt, "", 49, false, On, nullptr},
    {"us: Shift alone", Unnamed, Shift, "", 50, false, On, nullptr},
    {"us: Caps Lock itself", Unnamed, None, "", 66, false, On, nullptr},
    {"us: left arrow", Unnamed, None, "", 113, false, On, nullptr},
    {"us: F10", Unnamed, None, "", 76, false, On, nullptr},
    {"us: Alt+F4", Unnamed, Alt, "", 70, false, On, nullptr},
    // de: Y and Z trade places, the umlauts stand where the US layout has punctuation
    {"de: z", Named('Z'), None, "z", 29, false, Off, "z"},
    {"de: z, emulated", Named('Z'), None, "z", 29, false, On, "н"},
    {"de: y, emulated", Named('Y'), None, "y", 52, false, On, "я"},
    {"de: Shift+y, emulated", Named('Y'), Shift, "Y", 52, false, On, "Я"},
    {"de: ö, outside the code page", Unnamed, None, "ö", 47, false, Off, nullptr},
    {"de: ö, emulated", Unnamed, None, "ö", 47, false, On, "ж"},
    {"de: ü, emulated", Unnamed, None, "ü", 34, false, On, "х"},
    {"de: the dead ^, emulated", Unnamed, None, "", 49, false, On, "ё"},
    {"de: the dead ^", Unnamed, None, "", 49, false, Off, nullptr},
    {"de: Shift+2, emulated", Named('"'), Shift, "\"", 11, false, On, "\""},
    {"de: Ctrl+Z is the Z of the layout", Named('Z'), Ctrl, "\x1a", 29, false, On, "\x1a"},
    // fr (AZERTY)
    {"fr: a, emulated", Named('A'), None, "a", 24, false, On, "й"},
    {"fr: q, emulated", Named('Q'), None, "q", 38, false, On, "ф"},
    {"fr: , emulated", Named(','), None, ",", 58, false, On, "ь"},
    {"fr: &, emulated", Named('&'), None, "&", 10, false, On, "1"},
    {"fr: Shift+& (1), emulated", Named('1'), Shift, "1", 10, false, On, "!"},
    {"fr: é, outside the code page", Unnamed, None, "é", 11, false, Off, nullptr},
    {"fr: é, emulated", Unnamed, None, "é", 11, false, On, "2"},
    {"fr: Ctrl+A is the A of the layout", Named('A'), Ctrl, "\x01", 24, false, On, "\x01"},
    // Dvorak
    {"dvorak: ', emulated", Named('\''), None, "'", 24, false, On, "й"},
    // ru: the same with the option and without
    {"ru: ф", Unnamed, None, "ф", 38, false, Off, "ф"},
    {"ru: ф, emulated", Unnamed, None, "ф", 38, false, On, "ф"},
    {"ru: Shift+ф", Unnamed, Shift, "Ф", 38, false, Off, "Ф"},
    {"ru: Caps Lock ф", Unnamed, None, "Ф", 38, Caps, Off, "Ф"},
    {"ru: Caps Lock ф, emulated", Unnamed, None, "Ф", 38, Caps, On, "Ф"},
    {"ru: Shift+3", Named('#'), Shift, "№", 12, false, Off, "№"},
    {"ru: Ctrl+ф is Ctrl+A", Unnamed, Ctrl, "ф", 38, false, Off, "\x01"},
    {"ru: Ctrl+ф is Ctrl+A, emulated", Unnamed, Ctrl, "ф", 38, false, On, "\x01"},
    {"ru: Ctrl+р is Ctrl+H, Backspace", Unnamed, Ctrl, "р", 43, false, Off, "\b"},
    {"ru: Ctrl+х is Ctrl+[, Escape", Unnamed, Ctrl, "х", 34, false, Off, "\x1b"},
    {"ru: Ctrl+ф with no keycode known", Unnamed, Ctrl, "ф", 0, false, Off, "\x01"},
    {"ru: Alt+ф", Unnamed, Alt, "ф", 38, false, Off, nullptr},
    {"ru: a character outside the code page", Unnamed, None, "←", 0, false, Off, nullptr},
    {"ru: two characters at once", Unnamed, None, "ао", 0, false, Off, nullptr},
};

// A single test covers the whole table, so the row's description in each message is what tells one
// failure from another.
TEST(JudgedKey, KeysAsTheLearnerMeantThem)
{
    for (const Case& c : Cases) {
        KeyPress press;
        press.named = c.key.named;
        press.asciiKey = c.key.ascii;
        // Masking leaves one bit to convert: for Ctrl | Alt, 6 & 1 is 0 and Shift stays off, while
        // 6 & 2 and 6 & 4 are nonzero.
        press.shift = c.modifiers & Shift;
        press.control = c.modifiers & Ctrl;
        press.alt = c.modifiers & Alt;
        press.meta = c.modifiers & Super;
        // Counts code points, not bytes: № takes three bytes in UTF-8 but is one element here,
        // "ао" gives two and "" none.
        const auto codePoints = QString::fromUtf8(c.text).toUcs4();
        // For no text or several characters the press keeps the default character of KeyPress, so
        // front() is never called on an empty list.
        if (codePoints.size() == 1)
            press.character = codePoints.front();
        press.keycode = c.keycode;
        press.capsLock = c.capsLock;
        // The switch is not part of the press, so two rows can describe the same press and differ
        // only here: the plain us a gives a with it off and ф with it on.
        const std::optional<unsigned char> judged = JudgedKey(press, c.emulated);
        if (c.judged == nullptr) {
            EXPECT_EQ(judged, std::nullopt) << c.what;
        } else {
            const Text expected = W(c.judged);
            // Guards the expected[0] below against a row whose character is not one byte. It is an
            // ASSERT, so such a row ends the test and the rows after it are not run.
            ASSERT_EQ(expected.size(), 1u) << c.what;
            // Comparing two optionals lets an empty result fail as a mismatch without being
            // dereferenced. The cast reads the byte as unsigned: where char is signed, ф (0xF4) is
            // held as -12 and becomes 244.
            EXPECT_EQ(judged, std::optional<unsigned char>(static_cast<unsigned char>(expected[0]))) << c.what;
        }
    }
}

}  // namespace
