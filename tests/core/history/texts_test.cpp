/*
 * Tests how a user's texts and settings are kept in the history file. The fixture's tests call the
 * free functions on an open HistoryStore. The later ones send the same requests through
 * HistoryWriter, which answers by callback on its own thread, so the answers are collected through
 * promises and waited for through their futures. Each test runs in a working directory of its own,
 * because the history is opened by its bare file name.
 */
#include "core/history/history_writer.h"
#include "core/history/texts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace history;
using namespace std::chrono_literals;

namespace {

// One hash with two users, or one user with two hashes, gives two texts; the title plays no part
// in telling them apart.
TextToRemember Novel(const char* user, const char* sha256, const char* openedAt, const char* title = "Роман")
{
    // The length is 1000 for each text made here, so 1000 is also the furthest position that can
    // be stored.
    return {W(user), W(title), sha256, 1000, openedAt};
}

// The user's texts as "title length position; ".
std::string Listed(const std::vector<StoredText>& texts)
{
    // The order of the vector is kept, so comparing the string checks the sorting along with the
    // values; no texts give an empty string.
    std::string out;
    for (const StoredText& text : texts)
        out += cp1251::ToUtf8(text.title) + " " + std::to_string(text.length) + " " + std::to_string(text.position) +
               "; ";
    return out;
}

class TextsTest : public ::testing::Test {
protected:
    // Declared before the store, so the directory is in place when the store opens its file and
    // goes only after the store is closed.
    WorkingDirectory dir;
    HistoryStore store{HistoryFileName, HistoryStore::Access::Write};
};

TEST_F(TextsTest, ATextGoesOnWhereItsUserLeftIt)
{
    const TextPlace first = RememberText(store, Novel("Маша", "aa11", "2026-12-20T10:00:00+03:00"));
    EXPECT_EQ(first.position, 0);
    SaveTextPosition(store, first.id, 370);

    // The same file again, renamed meanwhile: the same text and place.
    const TextPlace again = RememberText(store, Novel("Маша", "aa11", "2026-12-21T10:00:00+03:00", "Роман, том 1"));
    // Remembering a known text must not reset its place: 370 comes back although Novel passes no
    // position.
    EXPECT_EQ(again, (TextPlace{first.id, 370}));
    // Another user starts it from the beginning; a changed file is a new text.
    const TextPlace other = RememberText(store, Novel("Петя", "aa11", "2026-12-21T11:00:00+03:00"));
    // Remembered after the renamed text but opened at 09:00, an hour before it, so a list ordered
    // by the latest call would wrongly put this one first.
    const TextPlace changed = RememberText(store, Novel("Маша", "bb22", "2026-12-21T09:00:00+03:00", "Роман, правка"));
    EXPECT_EQ(other.position, 0);
    EXPECT_EQ(changed.position, 0);
    EXPECT_NE(other.id, first.id);
    EXPECT_NE(changed.id, first.id);

    // Past the end or before the start the place stays within the text.
    SaveTextPosition(store, changed.id, 5000);
    // Stored as 0, while the 5000 above is stored as 1000, the length of the text.
    SaveTextPosition(store, other.id, -3);
    // The most recently opened first, by the moment, whatever its offset.
    EXPECT_EQ(Listed(UserTexts(store, W("Маша"))), "Роман, том 1 1000 370; Роман, правка 1000 1000; ");
    EXPECT_EQ(Listed(UserTexts(store, W("Петя"))), "Роман 1000 0; ");
    EXPECT_EQ(Listed(UserTexts(store, W("Никто"))), "");
}

TEST_F(TextsTest, ASettingBelongsToItsUser)
{
    // A setting never set is nullopt, not an empty string.
    EXPECT_EQ(UserSetting(store, W("Маша"), "daily_goal_minutes"), std::nullopt);
    SetUserSetting(store, W("Маша"), "daily_goal_minutes", "20");
    SetUserSetting(store, W("Петя"), "daily_goal_minutes", "5");
    // The second value replaces the first for this user, and the "5" of the other user must
    // survive both this and the erasing below.
    SetUserSetting(store, W("Маша"), "daily_goal_minutes", "30");
    EXPECT_EQ(UserSetting(store, W("Маша"), "daily_goal_minutes"), "30");
    EXPECT_EQ(UserSetting(store, W("Петя"), "daily_goal_minutes"), "5");
    EraseUserSetting(store, W("Маша"), "daily_goal_minutes");
    EXPECT_EQ(UserSetting(store, W("Маша"), "daily_goal_minutes"), std::nullopt);
    EXPECT_EQ(UserSetting(store, W("Петя"), "daily_goal_minutes"), "5");
}

// Through the writer the calls are done in the order made, each read seeing
// the writes before it, and the answers come back on the writer's thread.
TEST(HistoryWriterStoreCalls, AreDoneInOrderOffTheCallersThread)
{
    WorkingDirectory dir;
    HistoryWriter writer;
    // The callback holds the promise by reference, so the test has to wait on the future before
    // the promise goes out of scope.
    std::promise<std::vector<StoredText>> noTexts;
    writer.ReadUserTexts(W("Маша"), [&](std::vector<StoredText> texts) { noTexts.set_value(std::move(texts)); });
    EXPECT_TRUE(noTexts.get_future().get().empty());
    ASSERT_TRUE(writer.Flush(10s));
    EXPECT_FALSE(std::filesystem::exists(HistoryFileName)) << "a read creates no history";
    EXPECT_FALSE(writer.LastError());

    std::promise<std::optional<TextPlace>> remembered;
    std::thread::id answeredOn;
    writer.RememberText(Novel("Маша", "aa11", "2026-12-20T10:00:00+03:00"), [&](std::optional<TextPlace> place) {
        // Written before set_value and read after get() returns, so the promise orders the two
        // threads and a plain variable is enough.
        answeredOn = std::this_thread::get_id();
        remembered.set_value(place);
    });
    const std::optional<TextPlace> place = remembered.get_future().get();
    ASSERT_TRUE(place);
    EXPECT_NE(answeredOn, std::this_thread::get_id());

    writer.SaveTextPosition(place->id, 120);
    writer.SetUserSetting(W("Маша"), "daily_goal_minutes", "15");
    // Nothing is waited for between the two writes above and the two reads below: 120 and "15" can
    // be read back only if the calls kept their order.
    std::promise<std::vector<StoredText>> texts;
    std::promise<std::optional<std::string>> goal;
    writer.ReadUserTexts(W("Маша"), [&](std::vector<StoredText> read) { texts.set_value(std::move(read)); });
    writer.ReadUserSetting(W("Маша"), "daily_goal_minutes", [&](std::optional<std::string> value) {
        goal.set_value(std::move(value));
    });
    EXPECT_EQ(Listed(texts.get_future().get()), "Роман 1000 120; ");
    EXPECT_EQ(goal.get_future().get(), "15");
}

TEST(HistoryWriterStoreCalls, AFileThatCannotBeUsedGivesNothingAndIsLeftAsItWas)
{
    WorkingDirectory dir;
    dir.Write(HistoryFileName, "somebody's notes");
    HistoryWriter writer;
    std::promise<std::optional<TextPlace>> remembered;
    writer.RememberText(Novel("Маша", "aa11", "2026-12-20T10:00:00+03:00"),
                        [&](std::optional<TextPlace> place) { remembered.set_value(place); });
    // The callback has to be called on failure too, with nullopt; without that call this get()
    // would block for good.
    EXPECT_EQ(remembered.get_future().get(), std::nullopt);
    // This call has no callback, so a failure can be seen only through LastError, once Flush has
    // let the call finish.
    writer.SetUserSetting(W("Маша"), "daily_goal_minutes", "15");
    ASSERT_TRUE(writer.Flush(10s));
    ASSERT_TRUE(writer.LastError());
    EXPECT_EQ(writer.LastError()->What(), HistoryError::Problem::NotDatabase);
    EXPECT_EQ(dir.Read(HistoryFileName), "somebody's notes");
}

}  // namespace
