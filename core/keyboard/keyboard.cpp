/*
 * Works out which keys are lit and where each is painted. The layout's rows give the captions,
 * which serve both as labels and as what HighlightKey compares the next character with;
 * HighlightWholeKeyboard asks KeyTyping for the row and index instead. Both change only the image
 * numbers in KeyStates, which KeyboardLayout turns into places to draw. Captions, states and
 * drawing loops share one index, so their lengths must agree.
 */
#include "core/keyboard/keyboard.h"

#include "core/layout/russian_layout.h"

#include <cstddef>
#include <utility>

namespace {

// A key is captioned with what it types, in upper case.
Text Captions(KeyRow row)
{
    Text captions;
    for (const RussianKey& key : RowKeys(row))
        captions += UpperCase(Text(1, static_cast<char>(key.plain)));
    return captions;
}

}  // namespace

// Fourteen layout keys and the added one make the 15 that NumberRowStates holds. These constants
// are built during static initialisation; UpperCase can already serve them because its table is a
// compile-time constant.
const Text NumberRowKeys = Captions(KeyRow::Number) + "<";
const Text UpperRowKeys = Captions(KeyRow::Upper);
const Text HomeRowKeys = Captions(KeyRow::Home);
const Text LowerRowKeys = Captions(KeyRow::Lower);

namespace {

constexpr std::array<unsigned char, 256> UpperTable = [] {
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b)
        table[b] = static_cast<unsigned char>(b - 0x20);
    for (int b = 0xE0; b <= 0xFF; ++b)  // а..я
        table[b] = static_cast<unsigned char>(b - 0x20);
    // Outside the run of а..я, so it needs a line of its own.
    table[0xB8] = 0xA8;  // ё
    return table;
}();

template <std::size_t N>
void HighlightRow(const Text& keys, std::array<int, N>& states, const Text& upper)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Putting out comes before lighting, so a zone 2 key lit twice running goes 4, 2, 4 and
        // never reaches 6.
        if (states[i] > 2)
            states[i] -= 2;
        if (upper.size() == 1 && upper[0] == keys[i] && states[i] < 3)
            states[i] += 2;
    }
}

Text OneChar(char c) { return Text(1, c); }

}  // namespace

Text UpperCase(Text text)
{
    // Without the cast to unsigned char, Cyrillic bytes would be negative indexes where char is
    // signed.
    for (char& c : text)
        c = static_cast<char>(UpperTable[static_cast<unsigned char>(c)]);
    return text;
}

void KeyStates::HighlightKey(Text text)
{
    // What the whole keyboard lit goes out; nothing else here lights it.
    for (int& state : NumberRowStates)
        state = state > 2 ? state - 2 : state;
    LeftShiftState = Zone1Key;
    RightShiftState = Zone2Key;
    text = UpperCase(std::move(text));
    HighlightRow(UpperRowKeys, UpperRowStates, text);
    HighlightRow(HomeRowKeys, HomeRowStates, text);
    HighlightRow(LowerRowKeys, LowerRowStates, text);
}

void KeyStates::HighlightWholeKeyboard(Text text)
{
    // Puts out every key and both Shifts, so each += 2 below starts from 1 or 2, and a character
    // that no key types leaves nothing lit.
    HighlightKey({});
    const std::optional<KeyTypingCharacter> key =
        text.size() == 1 ? KeyTyping(static_cast<unsigned char>(text[0])) : std::nullopt;
    if (!key)
        return;
    const auto at = static_cast<std::size_t>(key->index);
    switch (key->row) {
    case KeyRow::Number: NumberRowStates.at(at) += 2; break;
    case KeyRow::Upper: UpperRowStates.at(at) += 2; break;
    case KeyRow::Home: HomeRowStates.at(at) += 2; break;
    case KeyRow::Lower: LowerRowStates.at(at) += 2; break;
    }
    // Capital А is at index 3 of the home row, a left-hand key: its state goes from 2 to 4, and so
    // does the right Shift's.
    if (key->shifted)
        (key->hand == Hand::Left ? RightShiftState : LeftShiftState) += 2;
}

std::optional<KeyTypingCharacter> KeyTyping(unsigned char c)
{
    const RussianKey* key = RussianKeyTyping(c);
    if (!key)
        return std::nullopt;
    for (const KeyRow row : {KeyRow::Number, KeyRow::Upper, KeyRow::Home, KeyRow::Lower}) {
        const std::span<const RussianKey> keys = RowKeys(row);
        // Both lookups point into the same key array, so the address tells the row and a
        // subtraction the index.
        if (key < keys.data() || key >= keys.data() + keys.size())
            continue;
        const int index = static_cast<int>(key - keys.data());
        const int leftKeys = row == KeyRow::Number ? LeftHandNumberKeys : LeftHandLetterKeys;
        return KeyTypingCharacter{row, index, c == key->shifted && c != key->plain,
                                  index < leftKeys ? Hand::Left : Hand::Right};
    }
    return std::nullopt;  // the space bar
}

std::vector<KeyPlace> KeyboardLayout(const KeyStates& states)
{
    std::vector<KeyPlace> keys;
    keys.reserve(64);
    auto key = [&](int image, int x, int y, const Text& label, int labelX, int labelY) {
        keys.push_back({Picture::KeyImage, image, x, y, KeySize, KeySize, label, labelX, labelY});
    };
    auto wide = [&](Picture picture, int x, int y, int width, const Text& label, int labelX, int labelY) {
        keys.push_back({picture, GreyKey, x, y, width, KeySize, label, labelX, labelY});
    };

    keys.push_back({Picture::Enter, GreyKey, 586, 46, 104, 92, {}, 0, 0});
    for (int i = 0; i < 15; ++i)
        key(states.NumberRowStates[static_cast<std::size_t>(i)], 46 * i, 0, OneChar(NumberRowKeys[i]), 46 * i + 10, 10);
    wide(Picture::StretchedPlainKey, 0, 46, 69, "Tab", 15, 61);
    for (int i = 0; i < 12; ++i)
        key(states.UpperRowStates[i], 69 + 46 * i, 46, OneChar(UpperRowKeys[i]), 79 + 46 * i, 56);
    wide(Picture::StretchedPlainKey, 0, 92, 80, "Caps", 17, 107);
    for (int i = 0; i < 11; ++i)
        key(states.HomeRowStates[i], 80 + 46 * i, 92, OneChar(HomeRowKeys[i]), 90 + 46 * i, 102);
    for (int i = 0; i < 10; ++i)
        key(states.LowerRowStates[i], 103 + 46 * i, 138, OneChar(LowerRowKeys[i]), 113 + 46 * i, 148);
    wide(Picture::LeftShift, 0, 138, 103, "Shift", 15, 153);
    // The helper stores GreyKey, so the Shift's state is written over it in the entry just added;
    // no other push may come between.
    keys.back().image = states.LeftShiftState;
    wide(Picture::RightShift, 563, 138, 127, "Shift", 578, 153);
    keys.back().image = states.RightShiftState;
    for (int k = 0; k < 3; ++k)
        wide(Picture::BottomKey, 58 * k, 184, 58, BottomRowLabels[k], 58 * k + 15, 199);
    wide(Picture::SpaceBar, 174, 184, 285, {}, 0, 0);
    for (int k = 0; k < 4; ++k)
        wide(Picture::BottomKey, 459 + 58 * k, 184, 58, BottomRowLabels[3 + k], 474 + 58 * k, 199);
    return keys;
}
