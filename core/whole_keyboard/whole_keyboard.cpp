#include "core/whole_keyboard/whole_keyboard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>

namespace {

constexpr char SmallYo = '\xB8';
constexpr char SmallE = '\xE5';
constexpr char NumberSign = '\xB9';  // №
constexpr char SoftSign = '\xFC';
constexpr char HardSign = '\xFA';
constexpr int LineLength = static_cast<int>(PracticeLineLength);

// The mix of the lines, one place for every share the README states.
constexpr int LongestWord = 6;
constexpr int YoWordOneIn = 5;      // a word holds ё
constexpr int NameOneIn = 8;        // a word within a sentence starts with a capital
constexpr int NumberOneIn = 5;      // a token is a number
constexpr int MarkAfterOneIn = 3;   // a word or number is followed by a mark
constexpr int DashOneIn = 10;       // a dash stands between two words
constexpr int WrapOneIn = 12;       // a word is quoted, and as often bracketed
constexpr int DecoratedNumberOneIn = 8;  // a number is "№ 5", "5%" or "3-5", each as often

// The marks after a word, and how often each comes of the shares' sum (40).
constexpr std::array<MarkShare, 6> MarksAfter{{{',', 18}, {'.', 10}, {'?', 3}, {'!', 3}, {':', 3}, {';', 3}}};

bool EndsSentence(char mark) { return mark == '.' || mark == '?' || mark == '!'; }

char Capital(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0xB8)
        return '\xA8';
    if (byte >= 0xE0)
        return static_cast<char>(byte - 0x20);
    return c;
}

bool OneIn(Random& random, int n) { return random.RandomBelow(n) == 0; }

constexpr std::uint32_t AsOftenAsEvenly = 1000;

// A key's weight over the mean weight of its kind, in thousandths, at most
// MostTimesAsOften times; as often as evenly where the kind weighs nothing.
std::uint32_t FactorOf(std::uint64_t weight, std::uint64_t kindSum, std::size_t kindCount)
{
    if (kindSum == 0)
        return AsOftenAsEvenly;
    const double factor = double(AsOftenAsEvenly) * double(weight) * double(kindCount) / double(kindSum);
    return static_cast<std::uint32_t>(std::min<double>(std::lround(factor), AsOftenAsEvenly * MostTimesAsOften));
}

template <class Array>
bool AllAlike(const Array& weights)
{
    return std::adjacent_find(weights.begin(), weights.end(), std::not_equal_to<>()) == weights.end();
}

// Draws the level's letters, evenly or by the weak letters' weights.
class LetterDraw {
public:
    LetterDraw(Random& random, int level, const LetterWeights* weights)
        : random(random), count(LetterCountOfLevel(std::clamp(level, 1, 16)) - 1)
    {
        if (!weights)
            return;
        std::uint32_t sum = 0;
        for (int i = 0; i < count; ++i)
            sums[static_cast<std::size_t>(i + 1)] = sum += (*weights)[static_cast<std::size_t>(i)];
        weighted = sum > 0;
    }

    char Draw()
    {
        if (!weighted)
            return LevelLetters[static_cast<std::size_t>(random.RandomBelow(count) + 1)];
        const auto total = sums[static_cast<std::size_t>(count)];
        const auto drawn = static_cast<std::uint32_t>(random.RandomBelow(static_cast<std::int32_t>(total)));
        const auto first = sums.begin() + 1;
        return LevelLetters[static_cast<std::size_t>(std::upper_bound(first, first + count, drawn) - sums.begin())];
    }

    // No Russian word starts with ь or ъ; every level has а to draw instead.
    Text Word(int length)
    {
        Text word;
        for (int i = 0; i < length; ++i) {
            char letter = Draw();
            while (i == 0 && (letter == SoftSign || letter == HardSign))
                letter = Draw();
            word += letter;
        }
        return word;
    }

private:
    Random& random;
    int count;  // letters after the space in LevelLetters
    bool weighted = false;
    std::array<std::uint32_t, 33> sums{};
};

// A line of words and marks separated by single spaces, neither starting nor
// ending with a space, filled to exactly the practice line's length.
class LineBuilder {
public:
    LineBuilder() { line.reserve(PracticeLineLength + 1); }

    // What a next token may take, after the space that separates it.
    int Room() const { return LineLength - static_cast<int>(line.size()) - (line.empty() ? 0 : 1); }
    bool Full() const { return Room() <= 0; }
    // A token fits if it ends the line or leaves room for one more; a line
    // cannot end in the space before a token.
    bool Fits(const Text& token) const
    {
        const int length = static_cast<int>(token.size());
        return length == Room() || length + 2 <= Room();
    }
    void Add(const Text& token)
    {
        if (!line.empty())
            line += ' ';
        line += token;
    }

    // Words to the end of the line, none longer than `longest`: `word(length)`
    // makes one, `last` tells it that it ends the line.
    template <class MakeWord>
    void FillWithWords(Random& random, int longest, MakeWord word)
    {
        while (!Full()) {
            const int room = Room();
            if (room <= longest) {
                Add(word(room, true));
                return;
            }
            // Never leave a single place, which only a space could take.
            Add(word(random.RandomBelow(std::min(longest, room - 2)) + 1, false));
        }
    }

    Text Take() { return std::move(line); }

private:
    Text line;
};

class MixedLine {
public:
    MixedLine(Random& random, const KeyboardMaterial& material, int level, const LetterWeights* weights,
              const KeyboardWeights* keys)
        : random(random), material(material), letters(random, level, weights), draws(random, keys, weights, level),
          yo(material.yo && LevelHasYo(level))
    {
    }

    Text Make()
    {
        while (!builder.Full()) {
            const Text token = Token();
            if (!builder.Fits(token))
                break;
            builder.Add(token);
            sentenceStart = sentenceEnded;
            afterDash = isDash;
        }
        builder.FillWithWords(random, LongestWord, [this](int length, bool last) {
            // A line may end its sentence.
            const bool stop = last && material.marks && length >= 2 && OneIn(random, MarkAfterOneIn);
            Text word = Word(stop ? length - 1 : length);
            if (stop)
                word += '.';
            sentenceStart = false;
            return word;
        });
        return builder.Take();
    }

private:
    // The next word, number or dash, with the marks around it; notes
    // whether it ends a sentence.
    Text Token()
    {
        sentenceEnded = false;
        isDash = false;
        if (material.marks && !sentenceStart && !afterDash && builder.Room() >= 3 && draws.OneIn(DashOneIn, '-')) {
            isDash = true;
            return "-";
        }
        Text token;
        bool word = false;
        if (material.digits && OneIn(random, NumberOneIn)) {
            token = DecoratedNumber();
        } else {
            token = Word(random.RandomBelow(LongestWord) + 1);
            word = true;
        }
        if (!material.marks)
            return token;
        const int wrap = draws.OneOf(WrapOneIn * 2, "\"(");
        if (wrap == 0 && word)
            token = '"' + token + '"';
        else if (wrap == 1)
            token = '(' + token + ')';
        if (OneIn(random, MarkAfterOneIn)) {
            const char mark = draws.Mark(MarksAfter);
            token += mark;
            sentenceEnded = EndsSentence(mark);
        }
        return token;
    }

    Text Word(int length)
    {
        Text word = letters.Word(length);
        // ё where an е stands, else anywhere in a word of two letters or more.
        if (yo && length >= 2 && draws.OneIn(YoWordOneIn, SmallYo)) {
            const std::size_t e = word.find(SmallE);
            word[e != Text::npos ? e : static_cast<std::size_t>(random.RandomBelow(length))] = SmallYo;
        }
        if (material.capitals && (sentenceStart || draws.OneIn(NameOneIn, Capital(word[0]))))
            word[0] = Capital(word[0]);
        return word;
    }

    Text Number(int digits)
    {
        Text number(1, draws.Digit(digits != 1));
        for (int i = 1; i < digits; ++i)
            number += draws.Digit(false);
        return number;
    }

    Text DecoratedNumber()
    {
        const int digits = random.RandomBelow(4) + 1;
        switch (draws.OneOf(DecoratedNumberOneIn, "\xB9%-")) {
        case 0: return Text{NumberSign, ' '} + Number(digits);
        case 1: return Number(std::min(digits, 2)) + '%';
        case 2: {
            Text range = Number(digits) + '-';
            return range + Number(digits);
        }
        default: return Number(digits);
        }
    }

    Random& random;
    const KeyboardMaterial& material;
    LetterDraw letters;
    KeyDraws draws;
    const bool yo;
    LineBuilder builder;
    bool sentenceStart = true;  // a line starts a sentence
    bool sentenceEnded = false;
    bool isDash = false;
    bool afterDash = false;
};

}  // namespace

bool LevelHasYo(int level)
{
    return LevelLetters.find(SmallE) < static_cast<std::size_t>(LetterCountOfLevel(level));
}

KeyDraws::KeyDraws(Random& random, const KeyboardWeights* weights, const LetterWeights* letters, int level)
    : random(random)
{
    if (!weights)
        return;
    weighed = true;
    factors.fill(AsOftenAsEvenly);
    digits = weights->digits;
    digitsEven = AllAlike(digits);
    markWeights = weights->marks;
    std::uint64_t markSum = 0;
    for (std::uint32_t weight : markWeights)
        markSum += weight;
    for (std::size_t i = 0; i < markWeights.size(); ++i)
        factors[static_cast<unsigned char>(KeyboardMarks[i])] = FactorOf(markWeights[i], markSum, markWeights.size());
    // The brackets come as a pair: as often as the weaker of the two wants.
    factors['('] = std::max(factors['('], factors[')']);

    const auto count = static_cast<std::size_t>(LetterCountOfLevel(std::clamp(level, 1, 16)) - 1);
    if (letters) {
        std::uint64_t letterSum = 0;
        for (std::size_t i = 0; i < count; ++i)
            letterSum += (*letters)[i];
        factors[static_cast<unsigned char>(SmallYo)] = FactorOf(weights->yo, letterSum, count);
    }
    // The capitals that can start a word: none of ь and ъ.
    std::uint64_t capitalSum = 0;
    std::size_t capitals = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char letter = LevelLetters[i + 1];
        if (letter != SoftSign && letter != HardSign) {
            capitalSum += weights->capitals[i];
            ++capitals;
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        factors[static_cast<unsigned char>(Capital(LevelLetters[i + 1]))] =
            FactorOf(weights->capitals[i], capitalSum, capitals);
}

char KeyDraws::Digit(bool leading)
{
    const std::size_t first = leading ? 1 : 0;
    std::uint64_t total = 0;
    for (std::size_t d = first; d < digits.size(); ++d)
        total += digits[d];
    if (digitsEven || total == 0)
        return static_cast<char>('0' + (leading ? random.RandomBelow(9) + 1 : random.RandomBelow(10)));
    auto drawn = static_cast<std::uint64_t>(random.RandomBelow(static_cast<std::int32_t>(total)));
    for (std::size_t d = first; d < digits.size(); ++d) {
        if (drawn < digits[d])
            return static_cast<char>('0' + d);
        drawn -= digits[d];
    }
    return '9';
}

char KeyDraws::Mark(std::span<const MarkShare> marks)
{
    const auto weightOf = [&](char mark) -> std::uint64_t {
        const std::size_t at = KeyboardMarks.find(mark);
        return at == std::string_view::npos ? AsOftenAsEvenly : markWeights[at];
    };
    bool alike = true;
    std::uint64_t total = 0;
    for (const MarkShare& mark : marks) {
        alike = alike && weightOf(mark.mark) == weightOf(marks.front().mark);
        total += static_cast<std::uint64_t>(mark.share);
    }
    if (!alike) {
        total = 0;
        for (const MarkShare& mark : marks)
            total += static_cast<std::uint64_t>(mark.share) * weightOf(mark.mark);
    }
    auto drawn = static_cast<std::uint64_t>(random.RandomBelow(static_cast<std::int32_t>(total)));
    for (const MarkShare& mark : marks) {
        const std::uint64_t share = static_cast<std::uint64_t>(mark.share) * (alike ? 1 : weightOf(mark.mark));
        if (drawn < share)
            return mark.mark;
        drawn -= share;
    }
    return marks.back().mark;
}

std::uint32_t KeyDraws::Factor(char key) const
{
    return weighed ? factors[static_cast<unsigned char>(key)] : AsOftenAsEvenly;
}

bool KeyDraws::OneIn(int n, char key)
{
    const std::uint32_t factor = Factor(key);
    if (factor == AsOftenAsEvenly)
        return random.RandomBelow(n) == 0;
    return static_cast<std::uint32_t>(random.RandomBelow(n * static_cast<std::int32_t>(AsOftenAsEvenly))) < factor;
}

int KeyDraws::OneOf(int n, std::string_view keys)
{
    // No caller offers more keys than MostTimesAsOften fit into n times.
    if (std::all_of(keys.begin(), keys.end(), [&](char key) { return Factor(key) == AsOftenAsEvenly; })) {
        const std::int32_t drawn = random.RandomBelow(n);
        return drawn < static_cast<std::int32_t>(keys.size()) ? drawn : -1;
    }
    auto drawn = static_cast<std::uint32_t>(random.RandomBelow(n * static_cast<std::int32_t>(AsOftenAsEvenly)));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::uint32_t factor = Factor(keys[i]);
        if (drawn < factor)
            return static_cast<int>(i);
        drawn -= factor;
    }
    return -1;
}

Text WholeKeyboardLine(Random& random, const KeyboardMaterial& material, int level, const LetterWeights* weights,
                       const KeyboardWeights* keys)
{
    return MixedLine(random, material, level, weights, keys).Make();
}

Text YoDrillLine(Random& random, int level)
{
    LetterDraw letters(random, level, nullptr);
    LineBuilder builder;
    builder.FillWithWords(random, 4, [&](int length, bool) {
        Text word;
        for (int i = 0; i < length; ++i)
            word += OneIn(random, 2) ? SmallYo : letters.Draw();
        return word;
    });
    return builder.Take();
}

Text CapitalsDrillLine(Random& random)
{
    // The home row, the left hand's five keys first.
    static const Text home = cp1251::FromUtf8("фывапролджэ");
    constexpr int leftKeys = 5;
    bool left = OneIn(random, 2);
    LineBuilder builder;
    builder.FillWithWords(random, 4, [&](int length, bool) {
        const int first = left ? random.RandomBelow(leftKeys) : leftKeys + random.RandomBelow(6);
        left = !left;
        Text word(1, Capital(home[static_cast<std::size_t>(first)]));
        for (int i = 1; i < length; ++i)
            word += home[static_cast<std::size_t>(random.RandomBelow(static_cast<std::int32_t>(home.size())))];
        return word;
    });
    return builder.Take();
}

Text DigitsDrillLine(Random& random)
{
    // The keys of the two hands' like fingers: little, ring, middle, index.
    static constexpr std::array<std::string_view, 4> fingers{"10", "29", "38", "4567"};
    std::size_t finger = 0;
    LineBuilder builder;
    builder.FillWithWords(random, 4, [&](int length, bool) {
        const std::string_view keys = fingers[finger];
        finger = (finger + 1) % fingers.size();
        Text word;
        for (int i = 0; i < length; ++i)
            word += keys[static_cast<std::size_t>(random.RandomBelow(static_cast<std::int32_t>(keys.size())))];
        return word;
    });
    return builder.Take();
}

Text MarksDrillLine(Random& random, int level)
{
    // Every mark once, after or around one-letter words: the comma with the
    // full stop's key, the number row's Shift marks, then what Russian puts
    // around words. Just one line's worth.
    LetterDraw letters(random, level, nullptr);
    auto letter = [&] { return Text(1, letters.Draw()); };
    auto digit = [&] { return Text(1, static_cast<char>('0' + random.RandomBelow(10))); };
    LineBuilder builder;
    builder.Add(letter() + ',');
    builder.Add(letter() + '.');
    builder.Add(Text{NumberSign, ' '} + digit() + ';');
    builder.Add(digit() + "%:");
    builder.Add(letter() + '?');
    builder.Add(letter() + '!');
    builder.Add('"' + letter() + '"');
    builder.Add('(' + letter() + ')');
    builder.Add("-");
    builder.FillWithWords(random, LongestWord, [&](int length, bool) { return letters.Word(length); });
    return builder.Take();
}

WholeKeyboardSource::WholeKeyboardSource(LineGenerator& letters, KeyboardMaterial material, KeyboardMaterial drills)
    : letters(letters), random(letters.Draws()), material(material), drills(drills)
{
}

std::optional<Text> WholeKeyboardSource::NextLine(const LineRequest& request)
{
    const int level = std::clamp(request.level, 1, 16);
    newLettersDrillOwed = newLettersDrillOwed || request.newLettersDrill;
    if (std::exchange(drills.yo, false))
        return YoDrillLine(random, level);
    if (std::exchange(drills.capitals, false))
        return CapitalsDrillLine(random);
    if (std::exchange(drills.digits, false))
        return DigitsDrillLine(random);
    if (std::exchange(drills.marks, false))
        return MarksDrillLine(random, level);
    if (std::exchange(newLettersDrillOwed, false)) {
        letters.MixEvenly();
        return letters.MakePracticeLine(LetterCountOfLevel(level), true, false);
    }
    return WholeKeyboardLine(random, material, level, request.weakLetters, request.weakKeys);
}
