// Trainings on real words and on a learner's text, as the session runs them.
#include "core/session/training_session.h"
#include "core/text/app_error.h"
#include "core/words/word_list.h"
#include "recording_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace {

class TextSessionTest : public ::testing::Test {
protected:
    TextSessionTest() : session(platform, {W("ст")}, 1) { session.ChangeUser(W("Маша")); }

    TrainingState& S() { return session.Rules().State(); }
    // Types the line on the screen through; the steps of its last key.
    Steps TypeTheLine()
    {
        Steps last;
        // A copy, because the last key puts the next line into PracticeLine while the loop is
        // still running over this one.
        const Text line = S().PracticeLine;
        // CursorPos counts from 1, so a line already begun is finished from where it stands: at
        // CursorPos 3 the loop starts at index 2.
        for (std::size_t i = static_cast<std::size_t>(S().CursorPos - 1); i < line.size(); ++i)
            last = session.Key({static_cast<unsigned char>(line[i])});
        return last;
    }
    static TextChoice Book(std::size_t position)
    {
        // With one byte a character the four lines start at 0, 8, 30 and 45, and the text ends at
        // 48. The 7 is the id that comes back in positions and as textId in the kept row.
        return {std::make_shared<const Text>(W("Глава 1\nПервая строка текста.\nВторая строка.\nЁж.")), position, 7,
                W("Книга")};
    }

    RecordingPlatform platform;
    TrainingSession session;
};

// Null when no step has the kind. The pointer leads into steps, so the caller keeps the Steps in a
// variable for as long as it reads the result.
const Step* Find(const Steps& steps, Step::Kind kind)
{
    for (const Step& step : steps)
        if (step.kind == kind)
            return &step;
    return nullptr;
}

}  // namespace

TEST_F(TextSessionTest, ATextGoesLineByLineKeepingItsPlaceAndEndsAtItsEnd)
{
    const Steps started = session.StartText(Book(0));
    EXPECT_EQ(S().PracticeLine, W("Глава 1"));
    const Step* band = Find(started, Step::Kind::ShowBand);
    ASSERT_TRUE(band);
    EXPECT_EQ(cp1251::ToUtf8(Text(band->text)), "Глава 1 — 0 %");
    const std::int32_t level = S().Level;

    TypeTheLine();
    EXPECT_EQ(S().PracticeLine, W("Первая строка текста."));
    ASSERT_EQ(platform.positions.size(), 1u);
    // "Глава 1" takes 7 characters and its line break one more, so the place handed over is 8, the
    // start of the line now shown.
    EXPECT_EQ(platform.positions[0], (std::pair<std::int64_t, std::int64_t>{7, 8}));
    TypeTheLine();
    TypeTheLine();
    EXPECT_EQ(S().PracticeLine, W("Еж.")) << "«Ё можно печатать как Е» is ticked at start";
    const Steps end = TypeTheLine();

    EXPECT_TRUE(S().TrainingOver);
    EXPECT_EQ(platform.positions.back(), (std::pair<std::int64_t, std::int64_t>{7, 48}));
    const Step* chime = Find(end, Step::Kind::PlaySoundToEnd);
    ASSERT_TRUE(chime) << "the end chime";
    EXPECT_EQ(chime->sound, SoundId::Auth);
    const Step* message = Find(end, Step::Kind::ShowMessage);
    ASSERT_TRUE(message);
    EXPECT_EQ(cp1251::ToUtf8(Text(message->text)), "Текст «Книга» напечатан до конца.");
    EXPECT_EQ(Find(end, Step::Kind::AddResult), nullptr) << "a text takes no place in the records";
    ASSERT_EQ(platform.kept.size(), 1u);
    EXPECT_EQ(platform.kept[0].reason, EndReason::TextEnd);
    EXPECT_EQ(platform.kept[0].kind.mode, history::TrainingMode::Text);
    EXPECT_EQ(platform.kept[0].kind.textId, 7);
    EXPECT_EQ(S().Level, level) << "a text is no part of the course";
}

TEST_F(TextSessionTest, ASecondStartGoesOnFromThePlaceKept)
{
    session.StartText(Book(0));
    TypeTheLine();
    TypeTheLine();
    session.Leave();
    ASSERT_FALSE(platform.positions.empty());
    // Two lines typed bring the place to 30, where "Вторая строка." begins. Only this number
    // passes to the second session, which has a platform of its own.
    const auto kept = static_cast<std::size_t>(platform.positions.back().second);

    RecordingPlatform later;
    TrainingSession again(later, {W("ст")}, 2);
    again.StartText(Book(kept));
    EXPECT_EQ(again.Rules().State().PracticeLine, W("Вторая строка."));
    EXPECT_EQ(again.TextPosition(), kept);
}

TEST_F(TextSessionTest, StartingATrainingGoesBackToTheCourse)
{
    session.StartText(Book(0));
    // One key is enough to make a row; a training left without any key hands over none.
    session.Key({static_cast<unsigned char>(S().PracticeLine[0])});
    session.Start();
    EXPECT_FALSE(session.TextPosition());
    EXPECT_EQ(S().PracticeLine.size(), PracticeLineLength) << "a drill of the course";
    ASSERT_EQ(platform.kept.size(), 1u);
    EXPECT_EQ(platform.kept[0].kind.mode, history::TrainingMode::Text) << "the training on the text kept as such";
    session.StartText(Book(0));
    session.ChooseLevel(5);
    EXPECT_FALSE(session.TextPosition());
}

TEST_F(TextSessionTest, WordsNeedTheWordListAndMakeTheMixedLines)
{
    // The session looks for Words.txt by its bare name, so the test needs a current directory that
    // has no such file until it is copied in below.
    WorkingDirectory dir;
    SessionOptions words;
    words.material.words = true;
    EXPECT_THROW(session.ChangeOptions(words), AppError) << "no Words.txt here";
    EXPECT_FALSE(session.CurrentOptions().material.words) << "nothing changed";

    std::filesystem::copy_file(STUKOTEI_WORD_LIST, dir.Path() + "/" + WordListFileName);
    session.ChooseLevel(9);
    session.ChangeOptions(words);
    TypeTheLine();  // the drill of the level's new letters
    const auto list = WordList::FromFile(WordListFileName);
    ASSERT_TRUE(list);
    std::set<std::string_view> known;
    // The set holds views, not copies, so list has to outlive it.
    for (std::size_t i = 0; i < list->size(); ++i)
        known.insert((*list)[i]);
    std::istringstream line(S().PracticeLine);
    for (std::string word; line >> word;)
        EXPECT_TRUE(known.contains(word)) << cp1251::ToUtf8(word);
    TypeTheLine();
    session.Leave();
    // Choosing the level and ticking the words each started a training too, but no key had been
    // typed in those, so one row is left.
    ASSERT_EQ(platform.kept.size(), 1u);
    EXPECT_EQ(platform.kept[0].kind.mode, history::TrainingMode::Words);
    EXPECT_EQ(platform.kept[0].kind.material & history::MaterialWords, history::MaterialWords);
}

TEST_F(TextSessionTest, WordsCarryWhatTheWholeKeyboardTicks)
{
    WorkingDirectory dir;
    std::filesystem::copy_file(STUKOTEI_WORD_LIST, dir.Path() + "/" + WordListFileName);
    SessionOptions options;
    options.material.words = true;
    options.material.wholeKeyboard.digits = true;
    session.ChooseLevel(16);
    session.ChangeOptions(options);
    TypeTheLine();  // the drill of the digits, ticked for the first time
    bool digits = false;
    for (int line = 0; line < 20 && !digits; ++line) {
        // Types the line on the screen before looking at the one that follows, so the first line
        // looked at is the third of the training.
        TypeTheLine();
        const Text& shown = S().PracticeLine;
        digits = shown.find_first_of("0123456789") != Text::npos;
        EXPECT_EQ(shown.size(), PracticeLineLength);
    }
    EXPECT_TRUE(digits) << "twenty lines of words without a number";
}
