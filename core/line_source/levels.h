// The course of letters every kind of practice material can lean on: the
// sixteen levels, the letters each one has learnt, and the practice line.
#pragma once

#include "core/text/text.h"

#include <array>
#include <cstddef>
#include <cstdint>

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
