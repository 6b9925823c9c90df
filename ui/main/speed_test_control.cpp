/*
 * Turns the menu command into a speed test and keeps one single-shot timer for the time left. The
 * choice made in the dialog becomes a setup and a source of lines, the session starts the test
 * with them, and the steps it answers go to the window through the callback. The timer's firing
 * takes the same path, after which it stays idle until ScheduleClock starts it again.
 */
#include "ui/main/speed_test_control.h"

#include "ui/main/main_menu.h"
#include "ui/main/text_shelf.h"

#include <QAction>
#include <QTimer>
#include <utility>

SpeedTestControl::SpeedTestControl(QWidget* window, MainMenu& menu, TrainingSession& session, TextShelf& texts,
                                   std::function<void(const Steps&)> perform)
    : QObject(window), window(window), menu(menu), session(session), texts(texts), perform(std::move(perform))
{
    clock = new QTimer(this);
    clock->setSingleShot(true);
    clock->setTimerType(Qt::PreciseTimer);
    connect(clock, &QTimer::timeout, this, [this] { this->perform(this->session.TestClock()); });
    connect(menu.SpeedTestCommand, &QAction::triggered, this, &SpeedTestControl::Choose);
}

// The earlier moment wins: with 400 ms remaining, an answer of 250 restarts the clock at 250,
// while 700 leaves it to fire after 400.
void SpeedTestControl::ScheduleClock()
{
    if (!session.TestRuns()) {
        clock->stop();
        return;
    }
    // Never pushed later by the steps of another event (the one-second tick
    // among them): it fires when the time left changes, whatever else comes.
    if (const std::optional<std::int64_t> ms = session.MsToTestClock())
        if (!clock->isActive() || clock->remainingTime() > *ms)
            clock->start(static_cast<int>(*ms));
}

void SpeedTestControl::Choose()
{
    // The texts with a passage not typed yet.
    std::vector<TestTextChoice> unfinished;
    for (const history::StoredText& stored : texts.Listed())
        if (stored.position < stored.length)
            unfinished.push_back({stored.id, TextMenuCaption(stored.title, static_cast<std::size_t>(stored.position),
                                                             static_cast<std::size_t>(stored.length))});
    TSpeedTestDialog dialog(unfinished, lastChoice, window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept before the material is opened, so that the next dialog shows this choice even when no
    // test starts.
    lastChoice = dialog.Choice();
    TestSetup setup;
    setup.minutes = lastChoice.minutes;
    setup.material = lastChoice.material;
    setup.textId = lastChoice.textId;
    if (setup.material == speed_test::Material::Text) {
        // Without an id, or with one no longer listed, no test starts; a kept copy that is gone or
        // changed throws AppError instead.
        std::optional<TextShelf::Passage> passage = setup.textId ? texts.OpenPassage(*setup.textId) : std::nullopt;
        if (!passage)
            return;
        // Must come before StartTest, as the lines are moved into the session there.
        passage->lines->TypeYoAsYe(menu.YoAsYeOption->isChecked());
        setup.materialTitle = passage->title;
        perform(session.StartTest(setup, std::move(passage->lines)));
        return;
    }
    // Real words of the letters learnt, mixed evenly.
    MaterialOptions words;
    words.words = true;
    perform(session.StartTest(setup, session.MakeSource(words)));
}
