// The frequent sequences of Default.txt, one entry per line, in file order.
// A big file holds millions of short entries, so they are kept compactly:
// their bytes one after another in one buffer without the line ends, a byte
// of length per entry, and where every 32nd entry begins. An entry is found
// by adding up at most 31 lengths.
#pragma once

#include "core/text/text.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SequenceList {
public:
    SequenceList() = default;
    SequenceList(std::initializer_list<std::string_view> entries);
    SequenceList(const std::vector<Text>& entries);  // NOLINT: a list of entries is a sequence list
    SequenceList(const SequenceList& other);
    SequenceList& operator=(const SequenceList& other);
    SequenceList(SequenceList&&) noexcept = default;
    SequenceList& operator=(SequenceList&&) noexcept = default;

    // The entries of file content, cut into lines as SplitLines does.
    static SequenceList FromContent(std::string_view content);

    // Reads a regular file; nothing when it cannot be opened or read or is
    // no regular file. Needs little more than the file's size at its peak.
    static std::optional<SequenceList> FromFile(const std::string& fileName);

    std::size_t size() const { return lengths.size(); }
    bool empty() const { return lengths.empty(); }
    std::string_view operator[](std::size_t index) const;

    bool operator==(const std::vector<Text>& entries) const;

private:
    // Bytes in a mapping of their own: shrinking it gives the pages back at
    // once and without a copy, wherever the allocator would have put them.
    class Bytes {
    public:
        Bytes() = default;
        explicit Bytes(std::size_t size);  // throws std::bad_alloc
        Bytes(Bytes&& other) noexcept : start(std::exchange(other.start, nullptr)), mapped(std::exchange(other.mapped, 0)) {}
        Bytes& operator=(Bytes&& other) noexcept;
        ~Bytes();
        char* data() const { return start; }
        std::size_t capacity() const { return mapped; }
        void Resize(std::size_t size);  // keeps what fits; throws std::bad_alloc

    private:
        char* start = nullptr;
        std::size_t mapped = 0;
    };

    // Cuts file content into entries in place, then gives back what the
    // line ends took.
    static SequenceList FromBuffer(Bytes content, std::size_t size);
    template <typename Entries>
    static SequenceList FromEntries(const Entries& entries);
    void Add(std::size_t length);
    std::size_t LengthOf(std::size_t index) const;

    Bytes bytes;
    std::size_t byteCount = 0;
    std::vector<std::uint8_t> lengths;  // Long: look in longLengths
    std::vector<std::pair<std::size_t, std::size_t>> longLengths;  // (index, length), by index
    std::vector<std::size_t> blockStarts;  // where entry k * Block begins
};
