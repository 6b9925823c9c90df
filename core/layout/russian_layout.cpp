/*
 * Expands a short list of key runs into one array of 48 keys in drawing order, which can be
 * searched by row, by keycode and by Windows-1251 byte. The tables are filled in one pass and only
 * read afterwards. Rows are slices of the array and lookups return pointers into it, so a key
 * found by its character can be located in its row by address.
 */
#include "core/layout/russian_layout.h"

#include "core/text/text.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

// Keys whose X keycodes follow one another from `first`; the characters are
// UTF-8, one per key.
struct Run {
    std::optional<KeyRow> row;  // none for the space bar
    std::uint32_t first;
    std::string_view plain;
    std::string_view shifted;
    std::string_view latin;
};

// In the order the rows are drawn; the space bar last, in no row.
constexpr Run Runs[] = {
    {KeyRow::Number, 49, "ё", "Ё", "`"},
    {KeyRow::Number, 10, "1234567890-=", "!\"№;%:?*()_+", "1234567890-="},
    {KeyRow::Number, 51, "\\", "/", "\\"},
    {KeyRow::Upper, 24, "йцукенгшщзхъ", "ЙЦУКЕНГШЩЗХЪ", "qwertyuiop[]"},
    {KeyRow::Home, 38, "фывапролджэ", "ФЫВАПРОЛДЖЭ", "asdfghjkl;'"},
    {KeyRow::Lower, 52, "ячсмитьбю.", "ЯЧСМИТЬБЮ,", "zxcvbnm,./"},
    {std::nullopt, 65, " ", " ", " "},
};

constexpr std::size_t KeyCount = 48;
constexpr std::size_t RowCount = 4;
constexpr std::uint8_t NoKey = 0xFF;

struct Tables {
    std::array<RussianKey, KeyCount> keys{};
    std::array<std::size_t, RowCount> rowBegin{}, rowEnd{};
    std::size_t space = 0;
    std::array<std::uint8_t, 256> byKeycode{};
    std::array<std::uint8_t, 256> byByte{};

    Tables()
    {
        byKeycode.fill(NoKey);
        byByte.fill(NoKey);
        std::size_t n = 0;
        for (const Run& run : Runs) {
            // Only a row's first run finds rowEnd still 0 and sets the beginning. The number row's
            // three runs must stay adjacent to form the one slice 0 to 13.
            if (run.row && rowEnd[static_cast<std::size_t>(*run.row)] == 0)
                rowBegin[static_cast<std::size_t>(*run.row)] = n;
            else if (!run.row)
                space = n;
            // Cyrillic takes two bytes a letter in UTF-8; once converted, index i means the same
            // key here and in latin.
            const Text plain = cp1251::FromUtf8(run.plain);
            const Text shifted = cp1251::FromUtf8(run.shifted);
            for (std::size_t i = 0; i < plain.size(); ++i, ++n) {
                RussianKey& key = keys.at(n);
                key.plain = static_cast<unsigned char>(plain[i]);
                key.shifted = static_cast<unsigned char>(shifted.at(i));
                key.latin = run.latin.at(i);
                key.letter = cp1251::IsRussianLetter(key.plain);
                key.keycode = run.first + static_cast<std::uint32_t>(i);
                byKeycode.at(key.keycode) = static_cast<std::uint8_t>(n);
                byByte[key.plain] = static_cast<std::uint8_t>(n);
                // A shifted character takes its byte only if no key has it yet, whereas a plain
                // one always does.
                if (byByte[key.shifted] == NoKey)
                    byByte[key.shifted] = static_cast<std::uint8_t>(n);
            }
            if (run.row)
                rowEnd[static_cast<std::size_t>(*run.row)] = n;
        }
    }
};

const Tables& TheTables()
{
    // Built on the first call, so static initialisers elsewhere, such as the row captions', find
    // the tables filled.
    static const Tables tables;
    return tables;
}

}  // namespace

std::span<const RussianKey> RowKeys(KeyRow row)
{
    const Tables& tables = TheTables();
    const auto r = static_cast<std::size_t>(row);
    return std::span(tables.keys).subspan(tables.rowBegin.at(r), tables.rowEnd.at(r) - tables.rowBegin.at(r));
}

const RussianKey& SpaceKey() { return TheTables().keys[TheTables().space]; }

const RussianKey* RussianKeyAt(std::uint32_t keycode)
{
    const Tables& tables = TheTables();
    if (keycode >= tables.byKeycode.size() || tables.byKeycode[keycode] == NoKey)
        return nullptr;
    return &tables.keys[tables.byKeycode[keycode]];
}

const RussianKey* RussianKeyTyping(unsigned char byte)
{
    const Tables& tables = TheTables();
    return tables.byByte[byte] == NoKey ? nullptr : &tables.keys[tables.byByte[byte]];
}
