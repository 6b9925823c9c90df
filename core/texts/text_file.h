// Reading a learner's text file without trusting it: only a regular file of
// a bounded size is read, and nothing waits (a FIFO or a device is refused
// before a byte is read).
#pragma once

#include "core/text/text.h"

#include <cstddef>
#include <string>
#include <optional>

// The largest text read: a long novel in UTF-8 is 5 MB.
constexpr std::size_t LargestTextFile = 32u * 1024 * 1024;

struct TextFileRead {
    std::optional<std::string> bytes;  // the file's bytes, or nothing and
    Text problem;                      // what to tell the learner (Windows-1251)
};

// `shownName` is how the message names the file (Windows-1251).
TextFileRead ReadTextFile(const std::string& path, const Text& shownName);
