/*
 * Packs a list of byte strings into one anonymous memory mapping and finds them again by adding up
 * lengths. A file or its content is loaded into a buffer, which FromBuffer cuts in place; lists of
 * ready entries go through FromEntries. Both report each length in order to Add, which alone
 * extends byteCount, lengths, longLengths and blockStarts and so keeps them in step. operator[]
 * reads those tables back and returns a view into the mapping, which is good only as long as the
 * list keeps that mapping.
 */
#include "core/training/sequence_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t Block = 32;
// Marks an entry of 255 bytes or more, so a length byte stands for itself only up to 254.
constexpr std::uint8_t Long = 255;

}  // namespace

// mmap refuses a length of 0, so an empty list still maps one byte.
SequenceList::Bytes::Bytes(std::size_t size) : mapped(std::max<std::size_t>(size, 1))
{
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    start = static_cast<char*>(mapping);
}

SequenceList::Bytes& SequenceList::Bytes::operator=(Bytes&& other) noexcept
{
    if (this != &other) {
        this->~Bytes();
        start = std::exchange(other.start, nullptr);
        mapped = std::exchange(other.mapped, 0);
    }
    return *this;
}

SequenceList::Bytes::~Bytes()
{
    if (start)
        ::munmap(start, mapped);
}

void SequenceList::Bytes::Resize(std::size_t size)
{
    size = std::max<std::size_t>(size, 1);
    // The mapping may move, which leaves earlier data() pointers stale. On failure the old mapping
    // and its size stay as they were.
    void* mapping = ::mremap(start, mapped, size, MREMAP_MAYMOVE);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    start = static_cast<char*>(mapping);
    mapped = size;
}

template <typename Entries>
SequenceList SequenceList::FromEntries(const Entries& entries)
{
    std::size_t total = 0;
    for (const auto& entry : entries)
        total += entry.size();
    SequenceList list;
    list.bytes = Bytes(total);
    list.lengths.reserve(entries.size());
    for (const auto& entry : entries) {
        std::memcpy(list.bytes.data() + list.byteCount, entry.data(), entry.size());
        list.Add(entry.size());
    }
    return list;
}

SequenceList::SequenceList(std::initializer_list<std::string_view> entries) : SequenceList(FromEntries(entries)) {}

SequenceList::SequenceList(const std::vector<Text>& entries) : SequenceList(FromEntries(entries)) {}

SequenceList::SequenceList(const SequenceList& other)
    : bytes(other.byteCount), byteCount(other.byteCount), lengths(other.lengths), longLengths(other.longLengths),
      blockStarts(other.blockStarts)
{
    std::memcpy(bytes.data(), other.bytes.data(), byteCount);
}

SequenceList& SequenceList::operator=(const SequenceList& other)
{
    // The copy is finished before anything here changes, so a failed allocation leaves this list
    // as it was.
    if (this != &other)
        *this = SequenceList(other);
    return *this;
}

SequenceList SequenceList::FromContent(std::string_view content)
{
    Bytes buffer(content.size());
    std::memcpy(buffer.data(), content.data(), content.size());
    return FromBuffer(std::move(buffer), content.size());
}

std::optional<SequenceList> SequenceList::FromFile(const std::string& fileName)
{
    // As ReadWholeFile: no wait for a FIFO, no reading a device without end;
    // read here into a buffer that can shrink.
    struct File {
        int fd;
        ~File()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } file{::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat st {};
    // fstat looks at the open descriptor, not the name, so the file tested is the file read.
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    Bytes buffer(static_cast<std::size_t>(st.st_size) + 1);  // one more shows the end at once
    std::size_t size = 0;
    for (;;) {
        // The capacity is at least 1, so doubling does make it larger.
        if (size == buffer.capacity())  // the file grew while it was read
            buffer.Resize(size * 2);
        const ssize_t got = ::read(file.fd, buffer.data() + size, buffer.capacity() - size);
        if (got > 0)
            size += static_cast<std::size_t>(got);
        else if (got == 0)
            break;
        else if (errno != EINTR)
            return std::nullopt;
    }
    return FromBuffer(std::move(buffer), size);
}

SequenceList SequenceList::FromBuffer(Bytes buffer, std::size_t size)
{
    SequenceList list;
    list.bytes = std::move(buffer);
    char* const content = list.bytes.data();
    // A NUL byte ends the text.
    if (const void* nul = std::memchr(content, '\0', size))
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - content);

    // Counted first, so that the tables are allocated once, at their size.
    std::size_t count = 0;
    // Of CR LF only the LF counts, while a lone CR counts itself: "ab\r\ncd\re" gives two line
    // ends here and one unended line below.
    for (std::size_t i = 0; i < size; ++i) {
        if (content[i] == '\n' || (content[i] == '\r' && (i + 1 == size || content[i + 1] != '\n')))
            ++count;
    }
    if (size > 0 && content[size - 1] != '\n' && content[size - 1] != '\r')
        ++count;
    list.lengths.reserve(count);
    list.blockStarts.reserve(count / Block + 1);

    // The entries move to the front over the line ends before them.
    std::size_t written = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    // "ab\r\n\ncd" becomes ab, an empty entry and cd, with abcd left at the front of the buffer.
    while (i < size) {
        const char c = content[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        const std::size_t length = i - start;
        // written never passes start, so bytes still to be read are not overwritten; the two
        // ranges may overlap, hence memmove.
        std::memmove(content + written, content + start, length);
        list.Add(length);
        written += length;
        i += (c == '\r' && i + 1 < size && content[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // A text that ends in a line end gets no empty entry after it.
    if (start < size) {
        std::memmove(content + written, content + start, size - start);
        list.Add(size - start);
        written += size - start;
    }
    list.bytes.Resize(written);
    return list;
}

void SequenceList::Add(std::size_t length)
{
    const std::size_t index = lengths.size();
    // The offset is noted before the length is added, as a block begins where its first entry
    // does.
    if (index % Block == 0)
        blockStarts.push_back(byteCount);
    byteCount += length;
    if (length < Long) {
        lengths.push_back(static_cast<std::uint8_t>(length));
    } else {
        lengths.push_back(Long);
        longLengths.emplace_back(index, length);
    }
}

std::size_t SequenceList::LengthOf(std::size_t index) const
{
    if (lengths[index] != Long)
        return lengths[index];
    // Add appends with a rising index, so the pairs are sorted, and an entry marked Long has one:
    // found is never the end.
    const auto found = std::lower_bound(longLengths.begin(), longLengths.end(), index,
                                        [](const auto& entry, std::size_t wanted) { return entry.first < wanted; });
    return found->second;
}

std::string_view SequenceList::operator[](std::size_t index) const
{
    // The index must be below size(). Entry 70 lies in block 2, which begins at entry 64, so six
    // lengths are added.
    const std::size_t block = index / Block;
    std::size_t offset = blockStarts[block];
    for (std::size_t i = block * Block; i < index; ++i)
        offset += LengthOf(i);
    return {bytes.data() + offset, LengthOf(index)};
}

bool SequenceList::operator==(const std::vector<Text>& entries) const
{
    if (entries.size() != size())
        return false;
    for (std::size_t i = 0; i < size(); ++i) {
        if ((*this)[i] != entries[i])
            return false;
    }
    return true;
}
