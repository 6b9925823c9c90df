// The course of letters every kind of practice material can lean on: the
// sixteen levels, the letters each one has learnt, and the practice line.
#pragma once

#include "core/text/text.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The levels of the course; the level dialog offers 1 to LevelCount.
constexpr int LevelCount = 16;

// A space, then the 32 letters in the order they are taught (no ё); level n
// uses the first LetterCountOfLevel(n) characters.
extern const Text LevelLetters;

constexpr int LetterCountOfLevel(int level) { return level * 2 + 1; }

// The length of a generated line: the practice line's 32 cells.
constexpr std::size_t PracticeLineLength = 32;

// How often each of the 32 letters of LevelLetters (after the space, in
// teaching order) is drawn relative to the others. Their sum must stay below
// 2^31, as it is drawn from in one go.
using LetterWeights = std::array<std::uint32_t, 32>;

// The marks the lines of the whole keyboard place, in the order of
// KeyboardWeights::marks (Windows-1251; \xB9 is the number sign).
inline constexpr std::string_view KeyboardMarks = ",.?!:;-\"()\xB9%";

// How often the rest of the keyboard comes up, as the letters' weights say
// of the letters: each digit against the other digits, each mark against
// the other marks, each capital against the other capitals, and ё against
// the level's letters. Same units as LetterWeights.
struct KeyboardWeights {
    std::array<std::uint32_t, 10> digits{};  // '0' to '9'
    std::array<std::uint32_t, KeyboardMarks.size()> marks{};
    std::uint32_t yo = 0;
    LetterWeights capitals{};  // the capital of each letter, in teaching order
    bool operator==(const KeyboardWeights&) const = default;
};
