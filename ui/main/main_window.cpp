#include "ui/main/main_window.h"

#include "core/text/app_error.h"
#include "ui/hints/hint_box.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/main/about_dialog.h"
#include "ui/main/client_layout.h"
#include "ui/main/client_pane.h"
#include "ui/main/daily_goal_control.h"
#include "ui/main/gauge.h"
#include "ui/main/name_dialog.h"
#include "ui/main/speed_test_control.h"
#include "ui/main/text_shelf.h"
#include "ui/records/records_window.h"
#include "ui/select_level/select_level_dialog.h"
#include "ui/shell/qt_text.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <ctime>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

// The frame the window had around its client area, and its smallest size.
constexpr QSize DesignOuter(702, 437);
constexpr QSize SmallestOuter(702, 429);

}  // namespace

TForm1::TForm1(TrainerPlatform* handedIn)
    : ownPlatform(handedIn ? nullptr : std::make_unique<DesktopPlatform>()),
      platform(handedIn ? *handedIn : *ownPlatform)
{
    client = new ClientPane(
        this, [this](QPainter& painter, const QRegion& dirty) { FormPaint(painter, dirty); },
        [this] { PlaceControls(); });
    setCentralWidget(client);
    CreateMenu(this);
    lineView = std::make_unique<PracticeLineView>(
        client, [this] { return OuterWidth(); }, [this] { return SingleLetter(); });
    CreateCounters(client);
    Hints = new HintBox(client);
    CreateBand(client);
    setWindowTitle(QStringLiteral("Тренажер Стукотей"));
    setFocusPolicy(Qt::StrongFocus);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    session = std::make_unique<TrainingSession>(platform, LoadSequenceList("Default.txt"),
                                                static_cast<std::uint32_t>(std::time(nullptr)));
    const auto perform = [this](const Steps& steps) { Perform(steps); };
    Texts = new TextShelf(
        this, *this, platform, [this](const TextChoice& text) { Perform(session->StartText(text)); },
        [this] { return UserName; });
    speedTest = new SpeedTestControl(this, *this, *session, *Texts, perform);
    TestClock = speedTest->Clock();
    dailyGoal = new DailyGoalControl(this, *this, *this, *session, perform, [this] { PlaceControls(); });
    ConnectMenu();
    Timer1->start();

    UserName = cp1251::FromUtf8("Тюлимон");
    Perform(session->ChangeUser(UserName));
    platform.WhenStorageAnswers([this] { Perform(session->StorageAnswered()); });
    HistoryNote = new HistoryNoteLabel(client);
    platform.WhenHistoryNoteChanges([this](const Text& note) {
        HistoryNote->Show(note);
        PlaceControls();
    });

    // Qt's menu bar lies inside the window: the window is the designed client
    // area plus the menu bar, and the window manager adds its frame around it.
    const int menuHeight = menuBar()->sizeHint().height();
    const QSize frame = DesignOuter - DesignedClientArea;
    setMinimumSize(SmallestOuter.width() - frame.width(), SmallestOuter.height() - frame.height() + menuHeight);
    resize(DesignedClientArea.width(), DesignedClientArea.height() + menuHeight);
    const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 0;
    move((screenWidth - DesignOuter.width()) / 2, 10);
}

TForm1::~TForm1()
{
    platform.WhenStorageAnswers(nullptr);
    platform.WhenHistoryNoteChanges(nullptr);
}

int TForm1::OuterWidth() const { return width() + (DesignOuter.width() - DesignedClientArea.width()); }

void TForm1::ConnectMenu()
{
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N5, &QAction::triggered, this, &TForm1::N5Click);
    connect(N7, &QAction::triggered, this, &TForm1::N7Click);
    connect(N8, &QAction::triggered, this, &TForm1::N8Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(StatisticsCommand, &QAction::triggered, this, &TForm1::ShowStatistics);
    connect(N11, &QAction::triggered, this, &TForm1::N11Click);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    // The session reads every tick as it changes; a new material starts a training.
    WhenTicksChange(this, [this](const SessionOptions& options) { Perform(session->ChangeOptions(options)); });
}

void TForm1::PlaceControls()
{
    PlaceCounters(client->size());
    PlaceNotes();
}

// The notes showing keep clear of the line, the big letter or the end
// picture, and of the captions.
void TForm1::PlaceNotes()
{
    if (Hints && Hints->isVisible())
        ShowHints();
    if (HistoryNote && HistoryNote->isVisible())
        HistoryNote->Place(Label1->y(), lineView->DrawnArea());
}

// Carries out what the session answered, one step after the other; a step
// that throws (AddResult, Fail) leaves the rest undone.
void TForm1::Perform(const Steps& steps)
{
    using Kind = Step::Kind;
    for (const Step& step : steps) {
        switch (step.kind) {
        case Kind::CloseWindow: close(); break;
        case Kind::ShowLine:
            lineView->Take(step.line, step.at);
            levelShown = step.at.level;
            Repaint();
            break;
        case Kind::PlaySound: platform.Play(step.sound, false); break;
        case Kind::PlaySoundToEnd: platform.Play(step.sound, true); break;
        case Kind::Pause: platform.Pause(std::chrono::milliseconds(step.pauseMs)); break;
        case Kind::ShowTypedCount:
            // Only marked for painting here: the repaint of the line that
            // follows puts the count on the screen in the same go.
            ShowTypedCount(step.at.typedCount);
            PlaceControls();
            typedCountStale = true;
            break;
        case Kind::LightKey:
            Form4->HighlightKey(step.at.nextChar ? Text(1, static_cast<char>(step.at.nextChar)) : Text(),
                                session->LightsWholeKeyboard());
            break;
        case Kind::ShowSpeedAndScore:
            ShowSpeedAndScore(step.speed, step.score);
            PlaceControls();
            break;
        case Kind::ShowBand: ShowBand(step.text); break;
        case Kind::ShowHints:
            hintsShown = step.hints;
            ShowHints();
            break;
        case Kind::AddResult: Form3->AddResult(UserName, step.at.typedCount, step.at.elapsedSeconds); break;
        case Kind::ShowRecords: Form3->ShowModal(); break;
        case Kind::Fail: throw AppError(Text(step.text));
        case Kind::ShowTimeLeft:
            ShowTimeLeft(step.text);
            PlaceControls();
            break;
        case Kind::ShowTestResult:
            TestClock->stop();
            platform.OpenTestResult(this, session->TestResult());
            break;
        case Kind::ShowGoal: dailyGoal->ShowProgress(step.text); break;
        case Kind::GoalReached: dailyGoal->ShowReached(step.text); break;
        case Kind::ShowMessage: ShowInformation(this, Text(step.text)); break;
        }
    }
    if (std::exchange(typedCountStale, false))
        Label5->repaint();
    speedTest->ScheduleClock();
}

// Only what differs from the last repaint is painted: a key changes a cell
// or two, or the rest of the line when a marker comes or goes.
void TForm1::Repaint()
{
    // The gauge is handed its value before the paint rather than in it, so
    // that a new sector reaches the screen now and not one repaint late.
    const int percent = CGauge1->PercentDone();
    CGauge1->SetProgress(lineView->Training().errorCount);
    if (CGauge1->PercentDone() != percent)
        CGauge1->repaint();
    // A synchronous repaint paints everything of the window that waits for
    // painting, the new count too.
    if (lineView->RepaintChanged())
        typedCountStale = false;
    if (std::exchange(typedCountStale, false))
        Label5->repaint();
    // The line, the big letter or the end picture may have moved out of its way.
    PlaceNotes();
}

void TForm1::FormPaint(QPainter& painter, const QRegion& dirty)
{
    lineView->Paint(painter, dirty);
    // Repaint has handed the gauge its value already; a paint from elsewhere
    // (the first showing, a grab) hands it here, before the gauge, a child,
    // paints itself.
    CGauge1->SetProgress(lineView->Training().errorCount);
}

void TForm1::ShowHints() { Hints->Show(hintsShown, HintAreas(client->width(), Label1->y(), lineView->DrawnArea())); }

void TForm1::AskUserName()
{
    if (const std::optional<QString> answer = platform.AskName(this, ToQString(UserName))) {
        UserName = NameFromInput(*answer);
        Perform(session->ChangeUser(UserName));
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownBefore || event->spontaneous())
        return;
    shownBefore = true;
    AskUserName();
    N3->trigger();
}

// However the window is closed, the training in progress is kept.
void TForm1::closeEvent(QCloseEvent* event)
{
    KeepTrainingInProgress();
    QMainWindow::closeEvent(event);
}

// Leaving only keeps the training, which no window shows.
void TForm1::KeepTrainingInProgress() { Perform(session->Leave()); }

void TForm1::keyPressEvent(QKeyEvent* event)
{
    const std::optional<KeyEvent> key = keys.Pressed(*event, RussianLayoutOption->isChecked());
    if (!key) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    Perform(session->Key(*key));
}

void TForm1::keyReleaseEvent(QKeyEvent* event)
{
    keys.Released(*event);
    QMainWindow::keyReleaseEvent(event);
}

void TForm1::focusOutEvent(QFocusEvent* event)
{
    keys.Forget();
    QMainWindow::focusOutEvent(event);
}

// Tab is a character to be judged, not a move to the next control.
bool TForm1::focusNextPrevChild(bool) { return false; }

void TForm1::Timer1Timer() { Perform(session->Tick()); }

void TForm1::N3Click() { Perform(session->Start()); }

void TForm1::N5Click()
{
    if (const std::optional<std::int32_t> level = Form2->ChooseLevel(levelShown))
        Perform(session->ChooseLevel(*level));
}

void TForm1::N7Click() { AskUserName(); }

void TForm1::N8Click() { Repaint(); }

void TForm1::N4Click() { Form3->ShowModal(); }

void TForm1::ShowStatistics()
{
    // The window itself waits a moment for the training that just ended,
    // off this thread.
    platform.OpenStatistics(this, UserName);
}

void TForm1::N11Click() { ShowAboutBox(this); }

void TForm1::N2Click() { close(); }
