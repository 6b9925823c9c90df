#include "core/adaptive/letter_weights.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double WeightOfPerfectLetter = 1;
// Every missed judgement in twenty adds a perfect letter's weight: a letter
// missed one time in ten comes up three times as often.
constexpr double WeightPerMissRate = 20;
// Twice as slow as the typical letter adds two perfect letters' weight; the
// slowness counts up to four times the typical time.
constexpr double WeightPerSlowness = 2;
constexpr double MostSlowness = 3;
// A letter not known yet weighs like one missed one time in four.
constexpr double WeightOfUnknownLetter = WeightOfPerfectLetter + WeightPerMissRate * 0.25;
constexpr double Thousandths = 1000;

// Named as drilled: at least half again the level's middle weight.
constexpr double DrilledOverMiddle = 1.5;
constexpr std::size_t MostDrilledNamed = 5;

constexpr std::size_t LetterCount = std::tuple_size_v<LetterWeights>;

void Add(LetterTally& slot, const LetterTally& tally)
{
    slot.expected = tally.expected;
    slot.asked += std::max(0, tally.asked);
    slot.missed += std::clamp(tally.missed, 0, std::max(0, tally.asked));
    slot.medianCorrectMs = tally.medianCorrectMs;
}

// The tally of each letter by its place in the teaching order.
std::array<LetterTally, LetterCount> ByTeachingOrder(const std::vector<LetterTally>& tallies)
{
    std::array<LetterTally, LetterCount> ordered{};
    for (const LetterTally& tally : tallies) {
        const auto at = LevelLetters.find(static_cast<char>(tally.expected), 1);
        if (at == Text::npos)
            continue;  // the space, a marker, a character of a frequent sequence
        Add(ordered[at - 1], tally);
    }
    return ordered;
}

// The tallies of `keys` (Windows-1251 bytes), in their order.
template <std::size_t N>
std::array<LetterTally, N> TalliesOf(const std::vector<LetterTally>& tallies, const std::array<unsigned char, N>& keys)
{
    std::array<LetterTally, N> ordered{};
    for (const LetterTally& tally : tallies)
        for (std::size_t i = 0; i < N; ++i)
            if (tally.expected == keys[i])
                Add(ordered[i], tally);
    return ordered;
}

bool Known(const LetterTally& tally) { return tally.asked >= EnoughAskedToJudge; }

// The middle of the medians of the keys known well enough: the learner's
// typical time for a key of their kind.
template <std::size_t N>
std::optional<double> TypicalMs(const std::array<LetterTally, N>& tallies)
{
    std::vector<int> medians;
    for (const LetterTally& tally : tallies)
        if (Known(tally) && tally.medianCorrectMs > 0)
            medians.push_back(tally.medianCorrectMs);
    if (medians.empty())
        return std::nullopt;
    std::nth_element(medians.begin(), medians.begin() + medians.size() / 2, medians.end());
    return medians[medians.size() / 2];
}

double WeightOf(const LetterTally& tally, std::optional<double> typicalMs)
{
    double weight = WeightOfPerfectLetter;
    if (tally.asked > 0)
        weight += WeightPerMissRate * tally.missed / tally.asked;
    if (typicalMs && tally.medianCorrectMs > 0)
        weight += WeightPerSlowness * std::clamp(tally.medianCorrectMs / *typicalMs - 1, 0.0, MostSlowness);
    return Known(tally) ? weight : std::max(weight, WeightOfUnknownLetter);
}

// The weights of one kind of keys, each judged against the kind's typical time.
template <std::size_t N>
std::array<std::uint32_t, N> WeightsOfKind(const std::array<LetterTally, N>& tallies,
                                           std::optional<double> typicalMs)
{
    std::array<std::uint32_t, N> weights{};
    for (std::size_t i = 0; i < N; ++i)
        weights[i] = static_cast<std::uint32_t>(std::lround(WeightOf(tallies[i], typicalMs) * Thousandths));
    return weights;
}

template <std::size_t N>
bool AnyAsked(const std::array<LetterTally, N>& tallies)
{
    return std::any_of(tallies.begin(), tallies.end(), [](const LetterTally& t) { return t.asked > 0; });
}

constexpr unsigned char SmallYo = 0xB8;

}  // namespace

std::optional<KeyboardWeights> KeyboardWeightsFromTallies(const std::vector<LetterTally>& tallies)
{
    std::array<unsigned char, 10> digitKeys{};
    for (std::size_t i = 0; i < digitKeys.size(); ++i)
        digitKeys[i] = static_cast<unsigned char>('0' + i);
    std::array<unsigned char, KeyboardMarks.size()> markKeys{};
    for (std::size_t i = 0; i < markKeys.size(); ++i)
        markKeys[i] = static_cast<unsigned char>(KeyboardMarks[i]);
    std::array<unsigned char, LetterCount> capitalKeys{};
    for (std::size_t i = 0; i < capitalKeys.size(); ++i)
        capitalKeys[i] = static_cast<unsigned char>(static_cast<unsigned char>(LevelLetters[i + 1]) - 0x20);

    const auto letters = ByTeachingOrder(tallies);
    const auto digits = TalliesOf(tallies, digitKeys);
    const auto marks = TalliesOf(tallies, markKeys);
    const auto capitals = TalliesOf(tallies, capitalKeys);
    const auto yo = TalliesOf(tallies, std::array<unsigned char, 1>{SmallYo});
    if (!AnyAsked(letters) && !AnyAsked(digits) && !AnyAsked(marks) && !AnyAsked(capitals) && !AnyAsked(yo))
        return std::nullopt;
    KeyboardWeights weights;
    weights.digits = WeightsOfKind(digits, TypicalMs(digits));
    weights.marks = WeightsOfKind(marks, TypicalMs(marks));
    weights.capitals = WeightsOfKind(capitals, TypicalMs(capitals));
    // ё stands where a letter would: it is timed against the letters.
    weights.yo = WeightsOfKind(yo, TypicalMs(letters))[0];
    return weights;
}

std::optional<LetterWeights> WeightsFromTallies(const std::vector<LetterTally>& tallies)
{
    const auto ordered = ByTeachingOrder(tallies);
    if (std::none_of(ordered.begin(), ordered.end(), [](const LetterTally& t) { return t.asked > 0; }))
        return std::nullopt;
    return WeightsOfKind(ordered, TypicalMs(ordered));
}

Text DrilledLetters(const LetterWeights& weights, int letterCount)
{
    const auto letters = static_cast<std::size_t>(std::clamp(letterCount - 1, 0, static_cast<int>(LetterCount)));
    if (letters == 0)
        return {};
    std::vector<std::uint32_t> sorted(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(letters));
    std::sort(sorted.begin(), sorted.end());
    const double middle = sorted[(letters - 1) / 2];  // the lower middle of an even count

    std::vector<std::size_t> drilled;
    for (std::size_t i = 0; i < letters; ++i)
        if (weights[i] > middle && weights[i] >= middle * DrilledOverMiddle)
            drilled.push_back(i);
    // Heaviest first; of equal weight, the one taught first.
    std::stable_sort(drilled.begin(), drilled.end(), [&](std::size_t a, std::size_t b) { return weights[a] > weights[b]; });
    drilled.resize(std::min(drilled.size(), MostDrilledNamed));

    Text names;
    for (std::size_t i : drilled)
        names += LevelLetters[i + 1];
    return names;
}

Text DrilledLettersCaption(const std::optional<LetterWeights>& weights, int letterCount)
{
    const Text letters = weights ? DrilledLetters(*weights, letterCount) : Text();
    Text caption = cp1251::FromUtf8("Трудные буквы: ");
    if (letters.empty())
        return caption + cp1251::FromUtf8("нет");
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i != 0)
            caption += ' ';
        caption += letters[i];
    }
    return caption;
}

std::vector<HeavierLetter> HeavierLetters(const std::vector<LetterTally>& tallies)
{
    constexpr std::size_t MostShown = 10;
    std::vector<HeavierLetter> heavier;
    const std::optional<LetterWeights> weights = WeightsFromTallies(tallies);
    if (!weights)
        return heavier;
    const auto ordered = ByTeachingOrder(tallies);
    for (std::size_t i = 0; i < LetterCount; ++i)
        if (ordered[i].asked > 0 && (*weights)[i] > WeightOfPerfectLetter * Thousandths)
            heavier.push_back({static_cast<unsigned char>(LevelLetters[i + 1]),
                               (*weights)[i] / (WeightOfPerfectLetter * Thousandths)});
    std::stable_sort(heavier.begin(), heavier.end(), [](const auto& a, const auto& b) { return a.times > b.times; });
    heavier.resize(std::min(heavier.size(), MostShown));
    return heavier;
}

std::optional<LetterWeights> WeightsForTraining(const TallySource& source, const Text& user)
{
    if (!source)
        return std::nullopt;
    try {
        return WeightsFromTallies(source(user));
    } catch (const std::exception&) {
        // The history has its own window to say what is wrong with it; the
        // training goes on with the even mixing.
        return std::nullopt;
    }
}
