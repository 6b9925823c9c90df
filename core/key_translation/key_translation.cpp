#include "core/key_translation/key_translation.h"

#include <array>
#include <string_view>

namespace {

// One row of keys whose X keycodes follow one another from `first`; the
// characters are UTF-8, one per key.
struct Row {
    std::uint32_t first;
    std::string_view plain;
    std::string_view shifted;
    std::string_view latin;
};

constexpr Row kRows[] = {
    {49, "ё", "Ё", "`"},
    {10, "1234567890-=", "!\"№;%:?*()_+", "1234567890-="},
    {24, "йцукенгшщзхъ", "ЙЦУКЕНГШЩЗХЪ", "qwertyuiop[]"},
    {38, "фывапролджэ", "ФЫВАПРОЛДЖЭ", "asdfghjkl;'"},
    {51, "\\", "/", "\\"},
    {52, "ячсмитьбю.", "ЯЧСМИТЬБЮ,", "zxcvbnm,./"},
    {65, " ", " ", " "},
};

constexpr std::size_t kKeyCount = 48;
constexpr std::uint8_t kNone = 0xFF;

bool IsRussianLetter(unsigned char byte) { return byte >= 0xC0 || byte == 0xA8 || byte == 0xB8; }

struct Tables {
    std::array<RussianKey, kKeyCount> keys{};
    std::array<std::uint8_t, 256> byKeycode{};
    std::array<std::uint8_t, 256> byByte{};

    Tables()
    {
        byKeycode.fill(kNone);
        byByte.fill(kNone);
        std::size_t n = 0;
        for (const Row& row : kRows) {
            const Text plain = cp1251::FromUtf8(row.plain);
            const Text shifted = cp1251::FromUtf8(row.shifted);
            for (std::size_t i = 0; i < plain.size(); ++i, ++n) {
                RussianKey& key = keys.at(n);
                key.plain = static_cast<unsigned char>(plain[i]);
                key.shifted = static_cast<unsigned char>(shifted.at(i));
                key.latin = row.latin.at(i);
                key.letter = IsRussianLetter(key.plain);
                key.keycode = row.first + static_cast<std::uint32_t>(i);
                byKeycode.at(key.keycode) = static_cast<std::uint8_t>(n);
                byByte[key.plain] = static_cast<std::uint8_t>(n);
                if (byByte[key.shifted] == kNone)
                    byByte[key.shifted] = static_cast<std::uint8_t>(n);
            }
        }
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}

// The Latin character of the key, which names it with Ctrl: Qt's key code
// where the layout (or its Latin group) has one, else the key's place.
char LatinCharacter(const KeyPress& press)
{
    if (press.key >= 0x20 && press.key <= 0x7E)
        return static_cast<char>(press.key);
    if (const RussianKey* key = RussianKeyAt(press.keycode))
        return key->latin;
    // Without a keycode a Russian character still tells its key.
    if (press.character)
        if (const auto byte = cp1251::FromUnicode(*press.character))
            if (const RussianKey* key = RussianKeyTyping(*byte))
                return key->latin;
    return 0;
}

// Ctrl with a key of @, the letters, [ \ ] ^ _ gives a control code, as the
// desktop makes it for a Latin layout: Ctrl+A is 1, Ctrl+H 8 (Backspace),
// Ctrl+[ 27 (Escape). Nothing for any other key, which types as without Ctrl.
std::optional<unsigned char> ControlCode(const KeyPress& press)
{
    if (press.character && *press.character < 0x20)
        return static_cast<unsigned char>(*press.character);
    const char latin = LatinCharacter(press);
    if (latin >= '@' && latin <= '~')
        return static_cast<unsigned char>(latin & 0x1F);
    return std::nullopt;
}

}  // namespace

const RussianKey* RussianKeyAt(std::uint32_t keycode)
{
    const Tables& tables = TheTables();
    if (keycode >= tables.byKeycode.size() || tables.byKeycode[keycode] == kNone)
        return nullptr;
    return &tables.keys[tables.byKeycode[keycode]];
}

const RussianKey* RussianKeyTyping(unsigned char byte)
{
    const Tables& tables = TheTables();
    return tables.byByte[byte] == kNone ? nullptr : &tables.keys[tables.byByte[byte]];
}

std::optional<unsigned char> JudgedKey(const KeyPress& press, bool russianLayoutEmulated)
{
    if (press.key == Qt::Key_Delete)
        return std::nullopt;
    // Alt with a character key is a menu key or a window manager's, never
    // typing; Escape, Backspace, Enter and Tab stay what they are.
    if (press.modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        const bool printable = press.character && *press.character >= 0x20 && *press.character != 0x7F;
        if (printable || RussianKeyAt(press.keycode))
            return std::nullopt;
    }
    if (press.key == Qt::Key_Backtab)
        return '\t';
    if (press.modifiers & Qt::ControlModifier)
        if (const auto code = ControlCode(press))
            return code;
    if (russianLayoutEmulated)
        if (const RussianKey* key = RussianKeyAt(press.keycode)) {
            const bool shifted = press.modifiers.testFlag(Qt::ShiftModifier) != (press.capsLock && key->letter);
            return shifted ? key->shifted : key->plain;
        }
    if (!press.character)
        return std::nullopt;
    return cp1251::FromUnicode(*press.character);
}
