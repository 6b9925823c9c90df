/*
 * Builds practice lines from the listed words, or passes the request on to the fallback source.
 * NextLine takes the level's pool, which PoolOf keeps until the level or the ё setting changes,
 * has Sum bring its weights up to date, and lets WordLine fill the line token by token. DrawWord
 * reads those sums, so Sum must run before it. Lines end at exactly the full length because a
 * token is taken only when the pool's fillable table covers what is left after it.
 */
#include "core/words/word_line_source.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

int ClampedLevel(int level) { return std::clamp(level, 1, static_cast<int>(LevelLetters.size() - 1) / 2); }

// A number below `total` from two of the generator's 31-bit draws: the sums
// of the weights outgrow one draw.
std::uint64_t DrawBelow(Random& random, std::uint64_t total)
{
    // The two draws stand in statements of their own so that their order is fixed and a seed
    // repeats its lines. Together they give 62 bits; `total` must not be 0.
    const auto high = static_cast<std::uint64_t>(random.NextRandom());
    const auto low = static_cast<std::uint64_t>(random.NextRandom());
    return ((high << 31) | low) % total;
}

}  // namespace

LetterSet LettersOfLevel(int level)
{
    LetterSet letters;
    const auto count = static_cast<std::size_t>(LetterCountOfLevel(ClampedLevel(level)));
    for (std::size_t i = 1; i < count; ++i)
        letters.set(static_cast<unsigned char>(LevelLetters[i]));
    return letters;
}

WordLineSource::WordLineSource(const WordList& words, Random& random, std::unique_ptr<LineSource> fallback)
    : list(words), random(random), fallback(std::move(fallback))
{
}

std::optional<Text> WordLineSource::NextLine(const LineRequest& request)
{
    if (!request.newLettersDrill) {
        Pool& words = PoolOf(request.level);
        if (words.carries) {
            Sum(words, request.weakLetters);
            lastFromFallback = false;
            KeyDraws draws(random, request.weakKeys, request.weakLetters, request.level);
            return WordLine(words, draws);
        }
    }
    lastFromFallback = true;
    return fallback->NextLine(request);
}

void WordLineSource::LineTyped()
{
    // A line of words took nothing from the fallback, so the fallback is not told that a line was
    // typed.
    if (lastFromFallback)
        fallback->LineTyped();
}

Text WordLineSource::Caption() const { return fallback->Caption(); }

std::size_t WordLineSource::WordCount(int level) { return PoolOf(level).count; }

bool WordLineSource::CarriesWords(int level) { return PoolOf(level).carries; }

WordLineSource::Pool& WordLineSource::PoolOf(int level)
{
    // Clamping first lets an out-of-range level find the same pool. A fresh Pool has level 0,
    // which no clamped level equals, so the first call builds one. The reference returned is to
    // the one cached pool, which a call for another level overwrites.
    level = ClampedLevel(level);
    const bool yo = keyboard.yo && LevelHasYo(level);
    if (pool.level == level && pool.yo == yo)
        return pool;
    pool = Pool{};
    pool.level = level;
    pool.yo = yo;
    LetterSet letters = LettersOfLevel(level);
    if (yo)
        letters.set(0xB8);  // ё
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string_view word = list[i];
        if (!std::all_of(word.begin(), word.end(), [&](char c) { return letters.test(static_cast<unsigned char>(c)); }))
            continue;
        // WordList holds only words of 1 to PracticeLineLength letters, so the length is a valid
        // index here.
        pool.words[word.size()].push_back(static_cast<std::uint32_t>(i));
        pool.places[word.size()].push_back(static_cast<std::uint32_t>(pool.count));
        ++pool.count;
    }
    pool.fillable[0] = true;
    // Going upwards lets each n rest on smaller answers: a space, a word, and a remainder already
    // known to be fillable. With three-letter words only, 0, 4, 8 and so on are fillable.
    for (std::size_t n = 1; n <= MaxLength; ++n) {
        for (std::size_t length = 1; length + 1 <= n && !pool.fillable[n]; ++length)
            pool.fillable[n] = !pool.words[length].empty() && pool.fillable[n - length - 1];
    }
    // The first word has no space before it, so fillable[MaxLength] would not answer whether a
    // whole line can be made.
    bool lineCanStart = false;
    for (std::size_t length = 1; length <= MaxLength; ++length)
        lineCanStart = lineCanStart || (!pool.words[length].empty() && pool.fillable[MaxLength - length]);
    pool.carries = lineCanStart && pool.count >= FewestWordsForLines;
    return pool;
}

void WordLineSource::Sum(Pool& words, const LetterWeights* weights)
{
    // The weights are copied and compared by value, so an array changed in place still leads to
    // new sums.
    const std::optional<LetterWeights> wanted = weights ? std::optional(*weights) : std::nullopt;
    if (words.summed && words.summedFor == wanted)
        return;
    // A letter's factor: its weight, cut down to 16 bits so that the sums of a
    // whole list stay far inside 64 bits; letters without a weight count 1.
    std::array<std::uint64_t, 256> factor;
    factor.fill(1);
    if (weights) {
        const std::uint32_t heaviest = *std::max_element(weights->begin(), weights->end());
        // If the heaviest weight is 1,000,000, which is 20 bits wide, the shift is 4 and it
        // becomes 62,500. A weight of 10 would become 0 and is held at 1.
        const int shift = std::max(0, static_cast<int>(std::bit_width(heaviest)) - 16);
        for (std::size_t i = 0; i < weights->size(); ++i)
            factor[static_cast<unsigned char>(LevelLetters[i + 1])] = std::max<std::uint64_t>(1, (*weights)[i] >> shift);
    }
    for (std::size_t length = 1; length <= MaxLength; ++length) {
        auto& sums = words.sums[length];
        sums.clear();
        sums.reserve(words.words[length].size());
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < words.words[length].size(); ++k) {
            std::uint64_t heaviest = 1;
            for (char c : list[words.words[length][k]])
                heaviest = std::max(heaviest, factor[static_cast<unsigned char>(c)]);
            sum += (words.count - words.places[length][k]) * heaviest;
            sums.push_back(sum);
        }
    }
    words.summed = true;
    words.summedFor = wanted;
}

std::uint32_t WordLineSource::DrawWord(const Pool& words, const std::array<bool, MaxLength + 1>& allowed)
{
    std::uint64_t total = 0;
    for (std::size_t length = 1; length <= MaxLength; ++length) {
        if (allowed[length] && !words.sums[length].empty())
            total += words.sums[length].back();
    }
    // Every line starts where the level's words can fill it and every word
    // leaves a remainder they can fill, so some length is always allowed.
    if (total == 0)
        throw std::logic_error("no word fits the rest of the line");
    std::uint64_t drawn = DrawBelow(random, total);
    for (std::size_t length = 1; length <= MaxLength; ++length) {
        if (!allowed[length] || words.sums[length].empty())
            continue;
        const auto& sums = words.sums[length];
        if (drawn < sums.back()) {
            // Words weighing 3, 2 and 1 have the sums 3, 5 and 6. A draw of 4 finds 5, the first
            // sum above it, and so the second word; a draw of 3 must land there too, hence
            // upper_bound.
            const auto k = std::upper_bound(sums.begin(), sums.end(), drawn) - sums.begin();
            return words.words[length][static_cast<std::size_t>(k)];
        }
        drawn -= sums.back();
    }
    throw std::logic_error("drawn past the words' weights");
}

std::array<bool, WordLineSource::MaxLength + 1> WordLineSource::Allowed(const Pool& words, std::size_t room,
                                                                        std::size_t extra) const
{
    std::array<bool, MaxLength + 1> allowed{};
    for (std::size_t length = 1; length + extra <= room; ++length)
        allowed[length] = !words.words[length].empty() && words.fillable[room - length - extra];
    return allowed;
}

namespace {

// In Windows-1251 the letters а to я lie 0x20 above their capitals, but ё and Ё stand apart from
// that run. Other bytes come back unchanged.
char Capital(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xE0)
        return static_cast<char>(byte - 0x20);
    return byte == 0xB8 ? '\xA8' : c;
}

bool Any(const std::array<bool, PracticeLineLength + 1>& allowed)
{
    return std::find(allowed.begin(), allowed.end(), true) != allowed.end();
}

}  // namespace

Text WordLineSource::WordLine(Pool& words, KeyDraws& draws)
{
    static constexpr std::array<MarkShare, 6> Marks{{{',', 1}, {'.', 1}, {'!', 1}, {'?', 1}, {':', 1}, {';', 1}}};
    Text line;
    line.reserve(MaxLength + 1);
    std::optional<std::uint32_t> previous;
    bool sentenceStart = true;
    while (line.size() < MaxLength) {
        const std::size_t space = line.empty() ? 0 : 1;
        // Measured before the space is added, so the checks below count the space as a cost.
        const std::size_t room = MaxLength - line.size();
        if (space)
            line += ' ';
        // A number, where it fits and leaves what the words can fill.
        if (keyboard.digits && random.RandomBelow(8) == 0) {
            const auto digits = static_cast<std::size_t>(random.RandomBelow(4) + 1);
            // The size test comes first because the subtraction is unsigned. A number that does
            // not fit is dropped, and a word follows the space already written.
            if (digits + space <= room && words.fillable[room - digits - space]) {
                line += draws.Digit(true);
                for (std::size_t i = 1; i < digits; ++i)
                    line += draws.Digit(false);
                sentenceStart = false;
                continue;
            }
        }
        bool mark = keyboard.marks && random.RandomBelow(5) == 0;
        std::array<bool, MaxLength + 1> allowed = Allowed(words, room, space + (mark ? 1 : 0));
        // With room for 4 and three-letter words only, space and mark would call for a two-letter
        // word. Without the mark, a three-letter word closes the line.
        if (mark && !Any(allowed)) {
            mark = false;
            allowed = Allowed(words, room, space);
        }
        std::uint32_t word = DrawWord(words, allowed);
        // The same word twice in a row reads like a stutter: draw once more.
        if (word == previous)
            word = DrawWord(words, allowed);
        previous = word;
        const std::size_t start = line.size();
        line.append(list[word]);
        // A sentence start needs no chance, so OneIn is not called for it.
        if (keyboard.capitals && (sentenceStart || draws.OneIn(10, Capital(line[start]))))
            line[start] = Capital(line[start]);
        sentenceStart = false;
        if (mark) {
            const char chosen = draws.Mark(Marks);
            line += chosen;
            sentenceStart = chosen == '.' || chosen == '!' || chosen == '?';
        }
    }
    return line;
}
