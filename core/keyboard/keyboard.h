// The on-screen keyboard without widgets: its key tables, where every key is
// drawn, and which letter key is lit for the next character to type.
#pragma once

#include "core/layout/russian_layout.h"
#include "core/text/text.h"

#include <array>
#include <optional>
#include <vector>

// The captions of the rows, left to right, in Windows-1251: what the keys of
// the Russian layout type, in upper case. For the three letter rows they are
// also the characters the highlight compares with.
extern const Text NumberRowKeys;  // "Ё1234567890-=\<", the last key standing for Backspace
extern const Text UpperRowKeys;   // "ЙЦУКЕНГШЩЗХЪ", right of Tab
extern const Text HomeRowKeys;    // "ФЫВАПРОЛДЖЭ", right of Caps
extern const Text LowerRowKeys;   // "ЯЧСМИТЬБЮ.", between the Shifts

// The key images of the keyboard window. A letter key's state is the image it
// shows; lighting a key adds 2, so a key never leaves its finger zone's pair.
enum KeyImageIndex : int {
    GreyKey = 0,
    Zone1Key = 1,
    Zone2Key = 2,
    LitZone1Key = 3,
    LitZone2Key = 4,
};

// The number row has colours of its own; only the whole keyboard lights it.
inline constexpr std::array<int, 15> NumberRowImages{1, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 2, 2, 2, 2};

// The hands by the finger zones the keys are drawn in: the first five keys of
// each letter row and the number row's first six (Ё to 5) are the left's.
enum class Hand { Left, Right };
inline constexpr int LeftHandNumberKeys = 6;
inline constexpr int LeftHandLetterKeys = 5;

// Where the keyboard draws the key that types a character on the Russian
// layout, and whether Shift goes with it.
struct KeyTypingCharacter {
    KeyRow row;
    int index;     // in the row, as drawn
    bool shifted;  // the key's character with Shift: a capital or a shifted mark
    Hand hand;
};
// Nothing for the space and for what no key types.
std::optional<KeyTypingCharacter> KeyTyping(unsigned char c);

// The keys left and right of the space bar; the empty ones carry the logo.
inline constexpr std::array<const char*, 7> BottomRowLabels{"Ctrl", "", "Alt", "Alt", "", "Ctx", "Ctrl"};

inline constexpr int KeySize = 46;
inline constexpr int KeyboardWidth = 690;
inline constexpr int KeyboardTop = 32;

// The keyboard is centred on the whole screen, not on the window; on a screen
// narrower than the keyboard its left end is cut off.
constexpr int KeyboardLeftFor(int screenWidth) { return (screenWidth - KeyboardWidth) / 2; }

// Windows-1251 upper-casing by byte table, the same under every locale:
// а..я to А..Я, ё to Ё, a..z to A..Z; every other byte stays.
Text UpperCase(Text text);

struct KeyStates {
    // The finger zones alternate from finger to finger.
    std::array<int, 12> UpperRowStates{1, 2, 1, 2, 2, 1, 1, 2, 1, 2, 2, 2};
    std::array<int, 11> HomeRowStates{1, 2, 1, 2, 2, 1, 1, 2, 1, 2, 2};
    std::array<int, 10> LowerRowStates{1, 2, 1, 2, 2, 1, 1, 2, 1, 2};
    std::array<int, 15> NumberRowStates = NumberRowImages;
    int LeftShiftState = Zone1Key;
    int RightShiftState = Zone2Key;

    // Lights the letter key of `text` and puts every other one back to its zone
    // colour. Only a text of exactly one character matching a key lights one;
    // anything else (a space, a digit, Ё, two characters, nothing) lights none.
    void HighlightKey(Text text);
    // The same over the whole keyboard: the key of any character the Russian
    // layout types (the number row's too), and for one typed with Shift the
    // Shift of the other hand as well.
    void HighlightWholeKeyboard(Text text);
};

// What the window draws at a place: one of the key images, the grey key
// stretched (Tab, Caps), one of the wide keys built once, or the Enter picture.
enum class Picture { KeyImage, StretchedPlainKey, LeftShift, RightShift, SpaceBar, BottomKey, Enter };

struct KeyPlace {
    Picture picture;
    int image;  // the key image, for Picture::KeyImage; for the Shifts their state (lit from LitZone1Key on)
    int x, y, width, height;
    Text label;  // empty: none
    int labelX, labelY;
};

struct Point {
    int x, y;
};

// Every key with its label in the order they are painted, relative to
// (KeyboardLeft, KeyboardTop). Enter comes first: its black corner lies under Ъ.
std::vector<KeyPlace> KeyboardLayout(const KeyStates& states);

// Drawn after the keys: the logo on the two unlabelled bottom keys, and the
// marks on А and О, where the index fingers rest.
inline constexpr std::array<Point, 2> LogoPositions{{{73, 192}, {532, 192}}};
inline constexpr std::array<Point, 2> HomeMarkPositions{{{234, 122}, {372, 122}}};
