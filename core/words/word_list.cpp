/*
 * Packs the accepted words into one string with an offset for each, and hands them out as views
 * into that string. Both ways of loading go through FromContent, so its filter applies to file
 * words too.
 */
#include "core/words/word_list.h"

#include "core/training/line_generator.h"

#include <algorithm>

WordList WordList::FromContent(std::string_view content)
{
    WordList list;
    list.bytes.reserve(content.size());
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find('\n', begin);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(begin, end - begin);
        begin = end + 1;
        // The CR has to go before the letter test, which would otherwise reject every line of a CR
        // LF file.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.size() > PracticeLineLength || line.front() == '#')
            continue;
        if (!std::all_of(line.begin(), line.end(), [](char c) { return IsLowerRussianLetter(static_cast<unsigned char>(c)); }))
            continue;
        if (list.bytes.size() + line.size() > UINT32_MAX)  // far beyond any dictionary
            break;
        list.starts.push_back(static_cast<std::uint32_t>(list.bytes.size()));
        list.bytes.append(line);
    }
    list.bytes.shrink_to_fit();
    list.starts.shrink_to_fit();
    return list;
}

std::optional<WordList> WordList::FromFile(const std::string& fileName)
{
    const auto content = ReadWholeFile(fileName);
    if (!content)
        return std::nullopt;
    return FromContent(*content);
}

// `index` must be below size(); it is not checked. For "на" and "дом" the starts are 0 and 2, and
// the last word ends at bytes.size(), 5.
std::string_view WordList::operator[](std::size_t index) const
{
    const std::size_t begin = starts[index];
    const std::size_t end = index + 1 < starts.size() ? starts[index + 1] : bytes.size();
    return std::string_view(bytes).substr(begin, end - begin);
}
