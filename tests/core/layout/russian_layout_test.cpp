#include "core/keyboard/keyboard.h"
#include "core/layout/russian_layout.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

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
            if (key->letter) {
                EXPECT_EQ(Text(1, static_cast<char>(key->shifted)), UpperCase(Text(1, static_cast<char>(key->plain))));
            }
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
    EXPECT_EQ(&SpaceKey(), RussianKeyAt(65));
    // The rows as drawn hold every other key once.
    std::size_t inRows = 0;
    for (KeyRow row : {KeyRow::Number, KeyRow::Upper, KeyRow::Home, KeyRow::Lower})
        for (const RussianKey& key : RowKeys(row)) {
            EXPECT_EQ(RussianKeyAt(key.keycode), &key) << key.keycode;
            ++inRows;
        }
    EXPECT_EQ(inRows, 47u);
    EXPECT_EQ(RussianKeyTyping(static_cast<unsigned char>(W("Ж")[0])), RussianKeyAt(47));
}

}  // namespace
