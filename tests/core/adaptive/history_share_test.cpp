// The weak letters judged from a real History.db, and how much more often
// they are then asked, counted from the keystrokes the history keeps.
#include "core/adaptive/history_tallies.h"
#include "core/history/history_store.h"
#include "core/training/letters_source.h"
#include "core/training/trainer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace history;

namespace {

constexpr int LinesAtALevel = 5;
constexpr int LineLength = 32;

TrainingRecord Training(const char* user, std::vector<Keystroke> keys)
{
    TrainingRecord training;
    training.user = W(user);
    training.startedAt = "2026-12-22T10:00:00+03:00";
    training.endedAt = "2026-12-22T10:05:00+03:00";
    training.levelStart = training.levelEnd = 4;
    training.reason = EndReason::Level;
    training.keys = std::move(keys);
    for (const Keystroke& key : training.keys)
        (key.correct ? training.typed : training.errors) += 1;
    return training;
}

// Trainings at level 4 typed without a mistake, each to its promotion: a
// drill line and four mixed lines.
TrainingRecord TypedAtLevelFour(Trainer& trainer, const Options& options, const char* user)
{
    trainer.ChooseLevel(4, options);
    std::vector<Keystroke> keys;
    while (trainer.State().Level == 4) {
        const auto key = static_cast<unsigned char>(trainer.State().CurrentChar().at(0));
        keys.push_back({key, key, 150, true});
        trainer.FormKeyPress(key, options);
    }
    return Training(user, std::move(keys));
}

// The share of `letter` among the characters asked of `user` in the mixed
// lines, the four after each training's drill.
double ShareInMixedLines(const HistoryStore& store, const char* user, const char* letter)
{
    Statement share(store,
                    "SELECT avg(k.expected = ?1), count(*) FROM keystrokes AS k JOIN trainings AS t ON t.id = k.training_id"
                    " WHERE t.user = ?2 AND k.seq > ?3");
    share.Bind(1, std::string(letter)).Bind(2, std::string(user)).Bind(3, LineLength);
    EXPECT_TRUE(share.Step());
    EXPECT_EQ(share.Int(1) % (LineLength * (LinesAtALevel - 1)), 0) << "whole mixed lines";
    return static_cast<double>(share.Real(0));
}

}  // namespace

TEST(WeakLettersFromHistory, ALetterAlwaysMissedIsAskedAtLeastTwiceAsOftenAndNoneDropsOut)
{
    WorkingDirectory dir;
    const std::string path = dir.Path() + "/" + HistoryFileName;
    const Text level4 = LevelLetters.substr(1, 8);  // а о в л ы д ф ж
    {
        // Every letter of level 4 asked 300 times, «л» missed each time.
        std::vector<Keystroke> keys;
        for (int round = 0; round < 300; ++round)
            for (char c : level4) {
                const auto letter = static_cast<unsigned char>(c);
                const bool missed = c == W("л")[0];
                keys.push_back({letter, missed ? static_cast<unsigned char>(W("д")[0]) : letter, 250, !missed});
            }
        HistoryStore(path, HistoryStore::Access::Write).Add(Training("Маша", std::move(keys)));
    }
    const std::optional<LetterWeights> weights = WeightsFromTallies(TalliesFromHistory(path, W("Маша")));
    ASSERT_TRUE(weights);
    for (std::size_t i = 0; i < level4.size(); ++i)
        EXPECT_GT((*weights)[i], 0u) << cp1251::ToUtf8(level4.substr(i, 1));
    EXPECT_EQ(cp1251::ToUtf8(DrilledLetters(*weights, LetterCountOfLevel(4))), "л");

    // The same seed mixed evenly and drilled; every training kept in the history.
    {
        HistoryStore store(path, HistoryStore::Access::Write);
        for (const bool drilled : {false, true}) {
            Random random;
            random.SeedRandom(4);
            LineGenerator generator(random, {});
            LettersSource letters(generator, LettersSource::Lines::Letters);
            Options options;
            if (drilled)
                options.weakLetters = &*weights;
            Trainer trainer(letters);
            for (int training = 0; training < 20; ++training)
                store.Add(TypedAtLevelFour(trainer, options, drilled ? "трудные" : "ровно"));
        }
    }
    const HistoryStore store(path, HistoryStore::Access::Read);
    const double even = ShareInMixedLines(store, "ровно", "л");
    const double drilled = ShareInMixedLines(store, "трудные", "л");
    EXPECT_GT(even, 0.05);
    EXPECT_GE(drilled, 2 * even) << "even " << even << ", drilled " << drilled;
    RecordProperty("share_even", std::to_string(even));
    RecordProperty("share_drilled", std::to_string(drilled));
}

TEST(WeakLettersFromHistory, AMissingOrForeignFileIsReportedToTheCaller)
{
    WorkingDirectory dir;
    EXPECT_THROW(TalliesFromHistory("History.db", W("Маша")), HistoryError);
    std::ofstream("History.db") << "not a database, just text that happens to be here";
    EXPECT_THROW(TalliesFromHistory("History.db", W("Маша")), HistoryError);
}
