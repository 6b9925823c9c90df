/*
 * Follows a training from its keys to the history file. TrainingLog gathers the judged keys and,
 * when the training ends, Finish turns them and the final totals into a TrainingRecord, or into
 * nothing if no key came. HistoryWriter then takes such records and stores them in the background.
 * The helpers build the log's inputs with two separate clocks: the wall clock gives the dates of
 * start and end, the steady one the milliseconds between keys.
 */
#include "core/history/history_writer.h"
#include "core/history/training_log.h"
#include "core/records/record_table.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace history;
using namespace std::chrono_literals;

namespace {

TimePoint At(std::int64_t unixSeconds, int ms = 0)
{
    return TimePoint(std::chrono::seconds(unixSeconds)) + std::chrono::milliseconds(ms);
}

// The wall clock at `unixSeconds`, the steady one at `steadyMs`.
Moment When(std::int64_t unixSeconds, int steadyMs)
{
    // The two clocks are set independently, so a test can move one back while the other runs on.
    return {At(unixSeconds), std::chrono::steady_clock::time_point(std::chrono::milliseconds(steadyMs))};
}

Effect Key(const char* expected, const char* typed)
{
    // The texts become one byte per letter, and the cast keeps Cyrillic letters positive where
    // char is signed: "а" is 0xE0. An empty string makes at(0) throw.
    Effect key{Effect::Kind::JudgedKey};
    key.expected = static_cast<unsigned char>(W(expected).at(0));
    key.typed = static_cast<unsigned char>(W(typed).at(0));
    key.correct = key.expected == key.typed;
    return key;
}

// The totals are given here and not counted from the keys, so a test may pair any totals with a
// single key.
Effect End(EndReason reason, std::int32_t seconds, std::int32_t typed, std::int32_t errors)
{
    Effect end{Effect::Kind::RecordTraining};
    end.reason = reason;
    end.totals = {seconds, typed, errors};
    return end;
}

TEST(LocalIsoTime, WritesLocalTimeWithItsOffset)
{
    // The sign in a zone string is reversed, so "NST+3:30" lies behind UTC. The half-hour zones
    // check that the minutes of the offset are written and that they go the same way as the hours:
    // 07:05 less 3:30 is 03:35.
    const struct {
        const char* zone;
        const char* expected;
    } rows[] = {
        {"UTC0", "2026-12-22T07:05:09+00:00"},
        {"MSK-3", "2026-12-22T10:05:09+03:00"},
        {"NST+3:30", "2026-12-22T03:35:09-03:30"},
        {"IST-5:30", "2026-12-22T12:35:09+05:30"},
    };
    for (const auto& row : rows) {
        ScopedTimeZone zone(row.zone);
        // The 999 ms are dropped, not rounded: the second stays 09.
        EXPECT_EQ(LocalIsoTime(At(1797923109, 999)), row.expected) << row.zone;
    }
}

TEST(TrainingLog, RecordsTheKeysWithTheirTimesAndTheTrainingAsItEnded)
{
    ScopedTimeZone zone("MSK-3");
    TrainingLog log;
    Options letters;
    letters.errorCorrection = true;
    // The first key fixes the start time, the starting level and the options; with no key before
    // it, its own time is 0 ms.
    log.Judged(Key("а", "а"), 3, letters, When(1797923109, 1000));
    log.Judged(Key("о", "щ"), 3, letters, When(1797923109, 1250));
    // The wall clock here reads 3109 seconds before the start, yet the key gets 1400 - 1250 = 150
    // ms, because the intervals come from the steady clock.
    log.Judged(Key("\b", "\b"), 3, Options{}, When(1797920000, 1400));  // options read at the start only
    log.Judged(Key("о", "о"), 4, letters, When(1797923109, 1400));        // the wall clock set back meanwhile
    // The end time is that of this call, 11 seconds after the first key, although the totals count
    // 7 seconds of training.
    const auto training = log.Finish(End(EndReason::Level, 7, 3, 1), W("Тюлимон"), When(1797923120, 9000));
    ASSERT_TRUE(training);
    EXPECT_EQ(training->user, W("Тюлимон"));
    EXPECT_EQ(training->startedAt, "2026-12-22T10:05:09+03:00");
    EXPECT_EQ(training->endedAt, "2026-12-22T10:05:20+03:00");
    EXPECT_EQ(training->levelStart, 3);
    // The level of the last key; the ending effect built here carries none.
    EXPECT_EQ(training->levelEnd, 4);
    EXPECT_EQ(training->kind, TrainingKind{});
    EXPECT_TRUE(training->errorCorrection);
    EXPECT_EQ(training->reason, EndReason::Level);
    std::string keys;
    for (const Keystroke& key : training->keys)
        keys += StoredChar(key.expected) + StoredChar(key.typed) + std::to_string(key.ms) + (key.correct ? "+ " : "- ");
    // Each group is the expected letter, the typed one, the milliseconds since the key before and
    // whether it was right. The last key came at the same steady time as the one before it, hence
    // 0.
    EXPECT_EQ(keys, "аа0+ ощ250- \b\b150+ оо0+ ");

    // The next training starts afresh; one without a key is not recorded.
    Options frequent;
    frequent.frequentSequences = true;
    // Finish has emptied the log, so this key counts as a first one: 0 ms, not 20000 - 1400 =
    // 18600.
    log.Judged(Key("с", "с"), 5, frequent, When(1797923130, 20000));
    const auto next = log.Finish(End(EndReason::Exit, 0, 1, 0), W("Тюлимон"), When(1797923130, 20000));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind.mode, TrainingMode::Frequent);
    ASSERT_EQ(next->keys.size(), 1u);
    EXPECT_EQ(next->keys[0].ms, 0);
    EXPECT_FALSE(log.Finish(End(EndReason::Exit, 0, 0, 0), W("Тюлимон"), When(1797923131, 21000)));
}

// The kind is the first key's; frequent sequences change only a level-course
// training, as they make only its lines.
TEST(TrainingLog, KeepsWhatTheTrainingWasMadeOf)
{
    // With this option a kind of mode Letters is stored as Frequent and keeps its material flags,
    // while a Text kind is stored unchanged.
    Options frequent;
    frequent.frequentSequences = true;
    const TrainingKind text{TrainingMode::Text, MaterialYo | MaterialMarks, 12, std::nullopt};
    const TrainingKind letters{TrainingMode::Letters, MaterialCapitals, std::nullopt, std::nullopt};
    const struct {
        const char* what;
        TrainingKind kind;
        Options options;
        TrainingKind stored;
    } rows[] = {
        {"a text", text, Options{}, text},
        {"a text with frequent sequences ticked", text, frequent, text},
        {"letters with capitals", letters, Options{}, letters},
        {"frequent sequences with capitals", letters, frequent, {TrainingMode::Frequent, MaterialCapitals, std::nullopt, std::nullopt}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TrainingLog log;
        log.Judged(Key("а", "а"), 3, row.options, row.kind, When(1797923109, 0));
        // A second key with default options and kind must leave the stored kind alone; taking the
        // latest key's kind would fail here.
        log.Judged(Key("а", "а"), 3, Options{}, TrainingKind{}, When(1797923109, 100));
        const auto training = log.Finish(End(EndReason::Exit, 1, 2, 0), W("Я"), When(1797923110, 200));
        ASSERT_TRUE(training);
        EXPECT_EQ(training->kind, row.stored);
    }
}

// Speed and score as the record table computes them, 0 when no second was counted.
TEST(TrainingLog, SpeedAndScoreAreTheRecordTablesNumbers)
{
    // Includes the edges: no seconds, nothing typed, and a whole day with 2000000 characters,
    // whose square, 4000000000000, does not fit in 32 bits.
    const struct {
        std::int32_t seconds, typed;
    } rows[] = {{3, 10}, {3, 25}, {5, 21}, {8, 3}, {0, 12}, {1, 0}, {86400, 2000000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.typed) + " in " + std::to_string(row.seconds));
        TrainingLog log;
        // One key is needed for Finish to return a record at all; speed and score come from the
        // totals in End.
        log.Judged(Key("а", "а"), 1, Options{}, When(0, 0));
        const auto training = log.Finish(End(EndReason::Errors, row.seconds, row.typed, 40), W("Я"), When(1, 0));
        ASSERT_TRUE(training);
        // No result means there is no speed to compute, and the training then stores 0 for both
        // numbers.
        const std::optional<TRecord> record = ResultOf(W("Я"), row.typed, row.seconds);
        EXPECT_EQ(training->speed, record ? record->Speed : 0);
        EXPECT_EQ(training->score, record ? record->Score : 0);
    }
    // Fixed numbers as well, since the comparison above would still pass if the log and the record
    // table changed together. Speed is 10 / 3 · 60 = 200. Exact arithmetic would make the score
    // 2000, so a different number format or order of operations can show here as a difference of
    // one.
    TrainingLog log;
    log.Judged(Key("а", "а"), 1, Options{}, When(0, 0));
    const auto training = log.Finish(End(EndReason::Errors, 3, 10, 40), W("Я"), When(1, 0));
    EXPECT_EQ(training->speed, 200);
    EXPECT_EQ(training->score, 1999);  // 10² / 3 · 60 in the extended format
}

TEST(HistoryWriter, WritesInTheBackgroundAndWaitsOnlyWhenAsked)
{
    WorkingDirectory dir;
    TrainingRecord training;
    training.user = W("Тюлимон");
    training.keys = {{0xE0, 0xE0, 0, true}};
    {
        // The inner scope matters: the writer's destructor has to finish the last submitted
        // training before the file is opened for reading below.
        HistoryWriter writer;
        EXPECT_FALSE(std::filesystem::exists(HistoryFileName)) << "nothing is opened before a training ends";
        // The same record three times makes three trainings: equal content is not merged.
        for (int i = 0; i < 3; ++i)
            writer.Submit(training);
        EXPECT_TRUE(writer.Flush(10s));
        EXPECT_FALSE(writer.LastError());
        writer.Submit(training);  // left to the destructor
    }
    HistoryStore store(HistoryFileName, HistoryStore::Access::Read);
    // Counts the trainings and the keys belonging to them. Three flushed and one left to the
    // destructor, with one key each, give 4 and 4; a training stored without its key would lower
    // only the second number.
    Statement count(store, "SELECT count(*), sum((SELECT count(*) FROM keystrokes WHERE training_id = id))"
                           " FROM trainings");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), 4);
    EXPECT_EQ(count.Int(1), 4);
}

TEST(HistoryWriter, AFileItCannotUseIsReportedAndLeftAsItWas)
{
    WorkingDirectory dir;
    dir.Write(HistoryFileName, "not a database, but somebody's notes");
    HistoryWriter writer;
    writer.Submit(TrainingRecord{});
    // True means that the writer has dealt with what was submitted, not that it was stored; the
    // failure is found in LastError.
    EXPECT_TRUE(writer.Flush(10s));
    ASSERT_TRUE(writer.LastError());
    EXPECT_EQ(writer.LastError()->What(), HistoryError::Problem::NotDatabase);
    // The whole content is compared, so even a header written into the file or an emptied file
    // would be noticed.
    EXPECT_EQ(dir.Read(HistoryFileName), "not a database, but somebody's notes");
}

}  // namespace
