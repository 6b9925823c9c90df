// The four windows as the trainer creates them, in a temporary working
// directory, with the name dialog and the pauses replaced.
#pragma once

#include "support/temp_dir.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/main/main_window.h"
#include "ui/main/trainer_platform.h"
#include "ui/records/records_window.h"
#include "ui/select_level/select_level_dialog.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

inline const QColor SkyBlue(166, 202, 240);
inline const QColor CellBlue(32, 188, 243);
inline const QColor Highlight(255, 255, 255);
inline const QColor Shadow(160, 160, 160);

// Acts on the next modal window from inside its own event loop.
inline void WhenModal(std::function<void(QWidget*)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

inline void Type(QWidget* window, const QString& character)
{
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, character, Qt::NoModifier);
}

// The desktop with what a test replaces; whatever is left unset is the real one.
class TestPlatform : public DesktopPlatform {
public:
    std::function<std::optional<QString>(QWidget* parent, const QString& current)> askName;
    std::function<void(std::chrono::milliseconds)> pause;
    std::function<void(SoundId sound, bool toEnd)> play;
    std::function<history::Moment()> now;
    std::function<void()> openStatistics;
    TallySource tallies;  // answered at once

    std::optional<QString> AskName(QWidget* parent, const QString& current) override
    {
        return askName ? askName(parent, current) : DesktopPlatform::AskName(parent, current);
    }
    void Pause(std::chrono::milliseconds length) override
    {
        pause ? pause(length) : DesktopPlatform::Pause(length);
    }
    void Play(SoundId sound, bool toEnd) override { play ? play(sound, toEnd) : DesktopPlatform::Play(sound, toEnd); }
    history::Moment Now() override { return now ? now() : DesktopPlatform::Now(); }
    void OpenStatistics(QWidget* parent, const Text& user) override
    {
        openStatistics ? openStatistics() : DesktopPlatform::OpenStatistics(parent, user);
    }
    std::future<std::vector<LetterTally>> ReadLetterTallies(const Text& user) override
    {
        if (!tallies)
            return DesktopPlatform::ReadLetterTallies(user);
        std::promise<std::vector<LetterTally>> answer;
        try {
            answer.set_value(tallies(user));
        } catch (...) {
            answer.set_exception(std::current_exception());
        }
        return answer.get_future();
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    // Frequent sequences of one kind only, so their lines are easy to tell.
    static constexpr const char* Sequences = "ёж\r\n";

    void SetUp() override
    {
        dir.Write("Default.txt", W(Sequences));
        dir.CopyShipped("Records.dat");
        Form1 = new TForm1(&platform);
        Form2 = new TForm2(Form1);
        Form3 = new TForm3(Form1);
        Form4 = new TForm4;
        Form1->Timer1->stop();  // ticks are given by hand
        platform.askName = [this](QWidget*, const QString& current) -> std::optional<QString> {
            asked.push_back(current);
            if (answers.empty())
                return std::nullopt;
            // Taken apart rather than copied whole: GCC 12 warns of a disengaged
            // optional<QString> copy as "may be used uninitialized".
            const bool given = answers.front().has_value();
            QString text = answers.front().value_or(QString());
            answers.pop_front();
            return given ? std::optional<QString>(text) : std::nullopt;
        };
        platform.pause = [this](std::chrono::milliseconds ms) { pauses.push_back(static_cast<int>(ms.count())); };
    }

    void TearDown() override
    {
        delete std::exchange(Form4, nullptr);
        delete std::exchange(Form3, nullptr);
        delete std::exchange(Form2, nullptr);
        delete std::exchange(Form1, nullptr);
    }

    // Shows the window, which asks for the name and starts the first training.
    void Start()
    {
        Form1->show();
    }

    TrainingState& State() { return Form1->Session().Rules().State(); }
    // The client area painted afresh from the state as it is now.
    QImage Client()
    {
        Form1->Perform(Form1->Session().ShowAll());
        return Form1->ClientArea()->grab().toImage();
    }
    // The client area as the window last put it on the screen.
    QImage OnScreen()
    {
        QWidget* client = Form1->ClientArea();
        const QPoint at = client->mapTo(Form1, QPoint(0, 0));
        return Form1->screen()->grabWindow(Form1->winId(), at.x(), at.y(), client->width(), client->height()).toImage();
    }
    // History.db is read off the GUI thread: lets its answer come back, as
    // the event loop would while the learner starts typing.
    static void LetHistoryAnswer()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->Session().AwaitsStorage(); }, 10000));
    }
    // Widens the window so that its outer width is `outer`.
    void SetOuterWidth(int outer) { Form1->resize(Form1->width() + outer - Form1->OuterWidth(), Form1->height()); }

    WorkingDirectory dir;
    TestPlatform platform;  // made before the window and gone after it
    std::deque<std::optional<QString>> answers;  // empty: the dialog is cancelled
    std::vector<QString> asked;
    std::vector<int> pauses;
};
