// The weak-letter drill against the even mixing, on a synthetic learner whose
// chance of missing a letter falls a little every time the letter is asked:
// how many judged keys until every letter of level 8 is missed less than one
// time in twenty. Both modes train through the real rules and the real
// generator, with the same learners and the same seeds.
#include "bench/bench.h"

#include "core/adaptive/history_tallies.h"
#include "core/adaptive/letter_weights.h"
#include "core/history/history_store.h"
#include "core/training/letters_source.h"
#include "core/training/trainer.h"


#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

namespace {

constexpr int Level = 8;
constexpr double Mastered = 0.05;
constexpr double LearningPerAsk = 0.99;  // the chance of a miss after each time asked
constexpr long GiveUpAfter = 20'000'000;

struct Judgement {
    bool correct;
    int ms;
};

class Learner {
public:
    explicit Learner(std::uint32_t seed) : dice(seed)
    {
        // Most letters come easily, a few are hard: 4 % to 44 %, skewed low.
        std::uniform_real_distribution<double> unit(0, 1);
        for (double& p : missChance)
            p = 0.04 + 0.40 * std::pow(unit(dice), 3);
    }

    // Asked for `expected`: the key pressed and how long it took.
    unsigned char Press(unsigned char expected, int& ms)
    {
        double& p = missChance[expected];
        const bool miss = std::bernoulli_distribution(p)(dice);
        // Unsure letters are slow: 200 ms for a sure one, a second at a coin toss.
        ms = static_cast<int>(200 + 1600 * p + std::uniform_int_distribution<int>(0, 40)(dice));
        p *= LearningPerAsk;
        Remember(expected, {!miss, ms});
        // A miss presses the next letter of the teaching order.
        return miss ? static_cast<unsigned char>(expected == 0xFF ? 0xE0 : expected + 1) : expected;
    }

    bool HasMasteredTheLevel() const
    {
        for (int i = 1; i < LetterCountOfLevel(Level); ++i)
            if (missChance[static_cast<unsigned char>(LevelLetters[static_cast<std::size_t>(i)])] >= Mastered)
                return false;
        return true;
    }

    // What a history of the last judgements per letter would say.
    std::vector<LetterTally> Tallies() const
    {
        std::vector<LetterTally> tallies;
        for (int c = 0; c < 256; ++c) {
            const auto& recent = history[static_cast<std::size_t>(c)];
            if (recent.empty())
                continue;
            LetterTally tally{static_cast<unsigned char>(c), static_cast<int>(recent.size()), 0, -1};
            std::vector<int> correctMs;
            for (const Judgement& j : recent) {
                tally.missed += !j.correct;
                if (j.correct)
                    correctMs.push_back(j.ms);
            }
            if (!correctMs.empty()) {
                std::nth_element(correctMs.begin(), correctMs.begin() + correctMs.size() / 2, correctMs.end());
                tally.medianCorrectMs = correctMs[correctMs.size() / 2];
            }
            tallies.push_back(tally);
        }
        return tallies;
    }

private:
    void Remember(unsigned char letter, Judgement judgement)
    {
        auto& recent = history[letter];
        recent.push_back(judgement);
        if (recent.size() > static_cast<std::size_t>(RecentAskedPerLetter))
            recent.pop_front();
    }

    std::mt19937 dice;
    std::array<double, 256> missChance{};
    std::array<std::deque<Judgement>, 256> history;
};

// Judged keys until the learner has mastered every letter of the level.
long KeysToMaster(std::uint32_t learnerSeed, bool drillWeakLetters)
{
    Learner learner(learnerSeed);
    Random random;
    random.SeedRandom(learnerSeed * 7919u + 1u);
    LineGenerator generator(random, {});
    LettersSource letters(generator, LettersSource::Lines::Letters);
    Trainer trainer(letters);
    Options options;
    std::optional<LetterWeights> weights;
    long keys = 0;
    while (!learner.HasMasteredTheLevel() && keys < GiveUpAfter) {
        // A training at level 8, chosen again whenever the level rises or 40
        // errors end it; the weights are judged at its start.
        weights = drillWeakLetters ? WeightsFromTallies(learner.Tallies()) : std::nullopt;
        options.weakLetters = weights ? &*weights : nullptr;
        trainer.ChooseLevel(Level, options);
        while (!trainer.State().TrainingOver && trainer.State().Level == Level && keys < GiveUpAfter) {
            const auto expected = static_cast<unsigned char>(trainer.State().CurrentChar().at(0));
            int ms = 0;
            const unsigned char key = learner.Press(expected, ms);
            ++keys;
            trainer.FormKeyPress(key, options);
            if (learner.HasMasteredTheLevel())
                break;
        }
    }
    return keys;
}

double Median(std::vector<long> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2;
}

// Making one mixed line at level 16, in nanoseconds.
double LineNanos(int lines, bool weighted)
{
    LetterWeights weights{};
    for (std::size_t i = 0; i < weights.size(); ++i)
        weights[i] = static_cast<std::uint32_t>(1000 + 700 * (i % 9));
    Random random;
    random.SeedRandom(1);
    LineGenerator generator(random, {});
    if (weighted)
        generator.DrillWeakLetters(weights);
    std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; ++i)
        sink += static_cast<unsigned char>(generator.MakePracticeLine(33, false, false)[static_cast<std::size_t>(i % 32)]);
    const auto end = std::chrono::steady_clock::now();
    if (sink == 0)
        std::printf("weak letters: no line was made\n");
    return std::chrono::duration<double, std::nano>(end - start).count() / lines;
}

}  // namespace

int WeakLettersBenchmark(int learners)
{
    std::vector<long> even, drilled;
    int failures = 0;
    for (int learner = 1; learner <= learners; ++learner) {
        even.push_back(KeysToMaster(static_cast<std::uint32_t>(learner), false));
        drilled.push_back(KeysToMaster(static_cast<std::uint32_t>(learner), true));
        failures += even.back() >= GiveUpAfter || drilled.back() >= GiveUpAfter;
    }
    long fewer = 0;
    for (std::size_t i = 0; i < even.size(); ++i)
        fewer += drilled[i] < even[i];
    std::printf("weak letters: %d synthetic learners at level %d, a miss %.0f %% less likely each time a letter is asked\n",
                learners, Level, (1 - LearningPerAsk) * 100);
    std::printf("weak letters: judged keys until every letter is missed under %.0f %%: even mixing median %.0f, "
                "weak-letter drill median %.0f (%.0f %% of it); fewer for %ld of %d learners\n",
                Mastered * 100, Median(even), Median(drilled), 100 * Median(drilled) / Median(even), fewer, learners);
    std::printf("weak letters: one mixed line at level 16: %.0f ns evenly, %.0f ns by weight\n",
                LineNanos(200000, false), LineNanos(200000, true));
    return failures;
}

// A History.db of `keystrokes` judged keys (trainings of 500, one user), then
// what a training's start costs with it (the tallies read, the weights
// judged) and what a line costs with those weights.
int WeakLettersHistoryBenchmark(long keystrokes)
{
    ShippedDataDirectory directory;
    const Text user = cp1251::FromUtf8("Ученик");
    constexpr int KeysPerTraining = 500;
    const auto build = std::chrono::steady_clock::now();
    FillHistory([&](history::HistoryStore& store) {
        std::mt19937 dice(5);
        std::uniform_int_distribution<int> letter(1, 32), ms(120, 900), percent(0, 99);
        for (long done = 0; done < keystrokes; done += KeysPerTraining) {
            history::TrainingRecord training;
            training.user = user;
            training.startedAt = "2026-12-22T10:00:00+03:00";
            training.endedAt = "2026-12-22T10:02:00+03:00";
            training.levelStart = training.levelEnd = 16;
            training.reason = history::EndReason::Errors;
            for (int i = 0; i < KeysPerTraining; ++i) {
                const auto asked = static_cast<unsigned char>(LevelLetters[static_cast<std::size_t>(letter(dice))]);
                // The later letters of the teaching order go wrong more often.
                const bool missed = percent(dice) < 1 + (asked - 0xE0) / 4;
                training.keys.push_back({asked, missed ? static_cast<unsigned char>('x') : asked, ms(dice), !missed});
                (missed ? training.errors : training.typed) += 1;
            }
            store.Add(training);
        }
    });
    const double buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - build).count();

    std::optional<LetterWeights> weights;
    std::vector<double> startMs;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        weights = WeightsFromTallies(TalliesFromHistory(history::HistoryFileName, user));
        startMs.push_back(MsSince(start));
    }
    if (!weights) {
        std::printf("weak letters: the history gave no weights\n");
        return 1;
    }
    Random random;
    random.SeedRandom(1);
    LineGenerator generator(random, {});
    generator.DrillWeakLetters(*weights);
    std::vector<double> lineNs;
    constexpr int Lines = 20000;
    lineNs.reserve(Lines);
    std::size_t sink = 0;
    for (int i = 0; i < Lines; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Text line = generator.MakePracticeLine(LetterCountOfLevel(16), false, false);
        lineNs.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        sink += line.size();
    }
    const double firstStartMs = startMs.front();
    std::sort(startMs.begin(), startMs.end());
    std::sort(lineNs.begin(), lineNs.end());
    std::printf("weak letters: History.db of %ld keystrokes (built in %.0f s): a training's start reads the tallies "
                "and judges the weights in %.1f ms (median of 5; the first %.1f ms)\n",
                keystrokes, buildSeconds, startMs[2], firstStartMs);
    std::printf("weak letters: with those weights a line at level 16 takes median %.0f ns, p99 %.0f ns, max %.0f ns "
                "(target under 0.1 ms); %s\n",
                lineNs[lineNs.size() / 2], lineNs[lineNs.size() * 99 / 100], lineNs.back(),
                cp1251::ToUtf8(DrilledLettersCaption(weights, LetterCountOfLevel(16))).c_str());
    return sink == static_cast<std::size_t>(Lines) * 32 ? 0 : 1;
}
