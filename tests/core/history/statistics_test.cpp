#include "core/history/statistics.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace history;

namespace {

TrainingRecord Training(const char* user, const char* startedAt, std::int32_t seconds, std::int32_t typed,
                        std::int64_t speed, const char* wrongPairs = "")
{
    TrainingRecord training;
    training.user = W(user);
    training.startedAt = startedAt;
    training.endedAt = startedAt;
    training.seconds = seconds;
    training.typed = typed;
    training.speed = speed;
    training.score = speed * 10;
    // "шщ шщ" : two wrong keys, ш asked and щ typed; then one right key.
    const Text pairs = W(wrongPairs);
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 3) {
        training.keys.push_back({static_cast<unsigned char>(pairs[i]), static_cast<unsigned char>(pairs[i + 1]), 90, false});
        ++training.errors;
    }
    training.keys.push_back({0xE0, 0xE0, 100, true});
    return training;
}

class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.Add(Training("Тюлимон", "2026-12-01T10:00:00+03:00", 60, 120, 120, "шщ шщ ао"));
        store.Add(Training("Гость", "2026-12-02T10:00:00+03:00", 60, 300, 300, "шщ шщ шщ"));
        store.Add(Training("Тюлимон", "2026-12-20T08:00:00+01:00", 90, 270, 180, "шщ ао ео"));
        store.Add(Training("Тюлимон", "2026-12-20T10:00:00+03:00", 0, 3, 0, "\bщ"));
    }

    WorkingDirectory dir;
    HistoryStore store{HistoryFileName, HistoryStore::Access::Write};
};

TEST_F(StatisticsTest, TotalsAreTheUsersOwn)
{
    const Totals totals = UserTotals(store, W("Тюлимон"));
    EXPECT_EQ(totals.trainings, 3);
    EXPECT_EQ(totals.seconds, 150);
    EXPECT_EQ(totals.typed, 393);
    EXPECT_EQ(totals.bestSpeed, 180);
    EXPECT_EQ(totals.averageSpeed, 157);  // 393 characters in 2.5 minutes
    const Totals none = UserTotals(store, W("Никто"));
    EXPECT_EQ(none.trainings + none.seconds + none.typed + none.bestSpeed + none.averageSpeed, 0);
}

TEST_F(StatisticsTest, ConfusionsMostFrequentFirstForTheUserOnly)
{
    std::string text;
    for (const Confusion& c : Confusions(store, W("Тюлимон"), 10))
        text += StoredChar(c.expected) + StoredChar(c.typed) + std::to_string(c.times) + " ";
    // Equal counts in the order of the characters asked for.
    EXPECT_EQ(text, "шщ3 ао2 \bщ1 ео1 ");
    EXPECT_EQ(Confusions(store, W("Тюлимон"), 2).size(), 2u);
}

// Times with different offsets are compared as instants: 08:00+01:00 and
// 10:00+03:00 of the same day are one instant, in the order written.
TEST_F(StatisticsTest, TrainingPointsInTimeOrderSinceAnInstant)
{
    const auto text = [](const std::vector<TrainingPoint>& points) {
        std::string out;
        for (const TrainingPoint& p : points)
            out += std::to_string(p.startedUnix) + ":" + std::to_string(p.speed) + "/" + std::to_string(p.errors) + " ";
        return out;
    };
    EXPECT_EQ(text(TrainingPoints(store, W("Тюлимон"), std::nullopt)),
              "1796108400:120/3 1797750000:180/3 1797750000:0/1 ");
    EXPECT_EQ(text(TrainingPoints(store, W("Тюлимон"), 1797750000)), "1797750000:180/3 1797750000:0/1 ");
    EXPECT_EQ(text(TrainingPoints(store, W("Тюлимон"), 1797750001)), "");
}

TEST(MovingAverage, AveragesOverTheWindowAndFewerAtTheStart)
{
    EXPECT_EQ(MovingAverage({10, 20, 30, 40}, 3), (std::vector<double>{10, 15, 20, 30}));
    EXPECT_EQ(MovingAverage({}, 3), std::vector<double>{});
}

TEST_F(StatisticsTest, CsvHasAHeaderAndOneQuotedRowPerTraining)
{
    TrainingRecord test = Training("Иванов, \"Ваня\"", "2026-12-21T09:30:00+03:00", 30, 60, 120);
    test.kind = {TrainingMode::Test, MaterialWords | MaterialCapitals, std::nullopt, 60};
    store.Add(test);
    EXPECT_EQ(TrainingsCsv(store, W("Иванов, \"Ваня\"")),
              "id,user,started_at,ended_at,seconds,typed,errors,speed,score,level_start,level_end,mode,"
              "error_correction,end_reason,material,text_id,test_seconds\r\n"
              "5,\"Иванов, \"\"Ваня\"\"\",2026-12-21T09:30:00+03:00,2026-12-21T09:30:00+03:00,30,60,0,120,1200,1,1,"
              "test,0,exit,34,,60\r\n");
    const std::string all = TrainingsCsv(store, W("Тюлимон"));
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
    EXPECT_EQ(CsvField("a\nb"), "\"a\nb\"");
    EXPECT_EQ(CsvField("plain"), "plain");
}

}  // namespace
