#include "ui/main/main_window.h"

#include "core/adaptive/history_tallies.h"
#include "core/history/history_store.h"
#include "ui/hints/hint_box.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/main/gauge.h"
#include "ui/main/statistics_opener.h"
#include "ui/main/training_picture.h"
#include "ui/records/records_window.h"
#include "ui/select_level/select_level_dialog.h"
#include "ui/shell/fixed_dialog.h"
#include "ui/shell/fonts.h"
#include "ui/shell/key_event.h"
#include "ui/shell/keyboard_menu.h"
#include "ui/shell/qt_text.h"
#include "platform/sound/sound.h"
#include "ui/shell/trainer_style.h"

#include <QAction>
#include <QGuiApplication>
#include <QInputDialog>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <thread>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

// The client area as designed, and the frame the window had around it.
constexpr QSize DesignClient(694, 383);
constexpr QSize DesignOuter(702, 437);
constexpr QSize SmallestOuter(702, 429);

const QColor clSkyBlue(166, 202, 240);
const QColor NormalCellColour(32, 188, 243);
// The classic 3-D colours, fixed rather than taken from the desktop theme:
// under a dark theme QPalette's Light and Dark would turn the bevel around.
const QColor clBtnHighlight(255, 255, 255);
const QColor clBtnShadow(160, 160, 160);

constexpr char16_t LeftArrow = u'\u2190';
// How long a new training waits for the one that ended to reach History.db.
constexpr std::chrono::milliseconds WaitForTheEndedTraining{500};

std::optional<QString> AskInDialog(QWidget* parent, const QString& current)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Сбор сведеней"));
    dialog.setLabelText(QStringLiteral("Как вас зовут?"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(current);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(255);
        // Wide enough for the window manager to show the whole caption.
        edit->setMinimumWidth(280);
        edit->selectAll();
    }
    MakeFixedDialog(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// Line breaks and NUL would split the name over lines of Records.dat.
Text NameFromInput(QString input)
{
    input.remove(u'\r');
    input.remove(u'\n');
    input.remove(QChar(u'\0'));
    return FromQString(input);
}

// A label as designed: where it stands, and which edges it keeps its
// distance to when the client area is resized.
struct Placement {
    QRect design;
    bool right;          // anchored to the right edge instead of the left
    bool rightAligned;   // keeps its right edge as its text changes
};

}  // namespace

class TForm1::Client : public QWidget {
public:
    Client(TForm1* form) : QWidget(form), form(form)
    {
        setFocusPolicy(Qt::NoFocus);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, clSkyBlue);
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        form->FormPaint(painter, event->region());
    }
    void resizeEvent(QResizeEvent*) override { form->PlaceControls(); }

private:
    TForm1* form;
};

TForm1::TForm1()
{
    client = new Client(this);
    setCentralWidget(client);
    CreateMenu();
    CreateControls();
    setWindowTitle(QStringLiteral("Тренажер Стукотей"));
    setFocusPolicy(Qt::StrongFocus);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    CellFont = MakeFont(Face::CourierNew, PointsToPixels(20), true);
    CellSymbolFont = MakeFont(Face::Symbol, PointsToPixels(20), true);
    BigLetterFont = MakeFont(Face::CourierNew, PointsToPixels(100), false);
    BigSymbolFont = MakeFont(Face::Symbol, PointsToPixels(100), false);

    generator = std::make_unique<LineGenerator>(random, LoadSequenceList("Default.txt"));
    random.SeedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    trainer = std::make_unique<Trainer>(*generator);

    Timer1->start();

    UserName = cp1251::FromUtf8("Тюлимон");
    letterTallies = [](const Text& user) { return TalliesFromHistory(history::HistoryFileName, user); };

    // Qt's menu bar lies inside the window: the window is the designed client
    // area plus the menu bar, and the window manager adds its frame around it.
    const int menuHeight = menuBar()->sizeHint().height();
    const QSize frame = DesignOuter - DesignClient;
    setMinimumSize(SmallestOuter.width() - frame.width(), SmallestOuter.height() - frame.height() + menuHeight);
    resize(DesignClient.width(), DesignClient.height() + menuHeight);
    const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 0;
    move((screenWidth - DesignOuter.width()) / 2, 10);
}

TForm1::~TForm1() = default;

int TForm1::OuterWidth() const { return width() + (DesignOuter.width() - DesignClient.width()); }

void TForm1::CreateMenu()
{
    auto* style = new TrainerStyle;
    style->setParent(this);
    menuBar()->setStyle(style);

    const auto command = [this](const char* name, const QString& caption) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto option = [&](const char* name, const QString& caption, bool ticked) {
        QAction* action = command(name, caption);
        action->setCheckable(true);
        action->setChecked(ticked);
        return action;
    };

    N3 = command("N3", QStringLiteral("Начать тренировку"));
    N5 = command("N5", QStringLiteral("Уровень..."));
    N6 = option("N6", QStringLiteral("Исправление ошибок"), false);
    N12 = option("N12", QStringLiteral("Часто употребляемые последовательности букв"), false);
    N7 = command("N7", QStringLiteral("Сменить пользователя"));
    N8 = option("N8", QStringLiteral("Отбражать толкю текущуюю букву"), false);
    N9 = option("N9", QStringLiteral("Звук"), true);
    RussianLayoutOption = option("RussianLayoutOption", QStringLiteral("ЙЦУКЕН на любой раскладке"), false);
    WeakLettersOption = option("WeakLettersOption", QStringLiteral("Упражнения на трудные буквы"), false);
    N4 = command("N4", QStringLiteral("Рекорды"));
    StatisticsCommand = command("StatisticsCommand", QStringLiteral("Статистика"));
    N11 = command("N11", QStringLiteral("О программе..."));
    N2 = command("N2", QStringLiteral("Выход"));

    QMenuBar* bar = menuBar();
    bar->addAction(N3);
    bar->addAction(N5);
    QMenu* settings = bar->addMenu(QStringLiteral("Настройка"));
    settings->addActions({N6, N12, N7, N8, N9, RussianLayoutOption, WeakLettersOption});
    N1 = settings->menuAction();
    N1->setObjectName(QStringLiteral("N1"));
    bar->addAction(N4);
    bar->addAction(StatisticsCommand);
    QMenu* help = bar->addMenu(QStringLiteral("Справка"));
    help->addAction(N11);
    N10 = help->menuAction();
    N10->setObjectName(QStringLiteral("N10"));
    bar->addAction(N2);
    OpenMenuWithF10(bar);

    // A checkable action changes its tick before triggered() is emitted.
    connect(N3, &QAction::triggered, this, &TForm1::N3Click);
    connect(N12, &QAction::triggered, this, [this] { StartTraining(EndReason::FrequentSwitch); });
    connect(WeakLettersOption, &QAction::triggered, this, &TForm1::N3Click);
    connect(N5, &QAction::triggered, this, &TForm1::N5Click);
    connect(N7, &QAction::triggered, this, &TForm1::N7Click);
    connect(N8, &QAction::triggered, this, &TForm1::N8Click);
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    connect(StatisticsCommand, &QAction::triggered, this, &TForm1::ShowStatistics);
    connect(N11, &QAction::triggered, this, &TForm1::N11Click);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(RussianLayoutOption, &QAction::toggled, this, [this](bool ticked) {
        if (ticked && keyHints.RussianLayoutEmulated())
            ShowHints();
    });
}

void TForm1::CreateControls()
{
    CGauge1 = new TCGauge(client);
    CGauge1->setObjectName(QStringLiteral("CGauge1"));
    CGauge1->SetRange(0, ErrorLimit);

    const auto label = [this](const char* name, const QString& text, const QFont& font, const QColor& colour, Qt::Alignment alignment) {
        auto* l = new QLabel(text, client);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        l->setAlignment(alignment | Qt::AlignTop);
        l->setAutoFillBackground(true);
        l->setFocusPolicy(Qt::NoFocus);
        l->setTextFormat(Qt::PlainText);
        QPalette colours = l->palette();
        colours.setColor(QPalette::WindowText, colour);
        l->setPalette(colours);
        return l;
    };
    const QFont caption = MakeFont(Face::Tahoma, 13, true);
    const QFont counter = MakeFont(Face::ArialBlack, 64, false);
    const QColor white(255, 255, 255);
    // Created in their stacking order, later ones on top.
    Label1 = label("Label1", QStringLiteral("Ошибки"), caption, white, Qt::AlignLeft);
    Label2 = label("Label2", QStringLiteral("Скорость, сим/мин"), caption, white, Qt::AlignLeft);
    Label3 = label("Label3", QStringLiteral("0"), counter, QColor(0, 255, 0), Qt::AlignRight);
    Label4 = label("Label4", QStringLiteral("Кол-во символов"), caption, white, Qt::AlignLeft);
    Label5 = label("Label5", QStringLiteral("0"), counter, QColor(255, 255, 0), Qt::AlignRight);
    Label6 = label("Label6", QStringLiteral("0"), MakeFont(Face::ArialBlack, 37, false), white, Qt::AlignRight);
    Label7 = label("Label7", QStringLiteral("Кол-во очков:"), caption, white, Qt::AlignLeft);
    Hints = new HintBox(client);
    // In the band above the practice line, clear of the big letter's frame at y 40.
    WeakLettersLabel = label("WeakLettersLabel", QString(), caption, white, Qt::AlignLeft);
    WeakLettersLabel->move(8, 14);
    WeakLettersLabel->hide();
}

void TForm1::PlaceControls()
{
    const struct {
        QWidget* control;
        Placement place;
    } controls[] = {
        {CGauge1, {QRect(16, 237, 129, 129), false, false}},
        {Label1, {QRect(56, 213, 50, 16), false, false}},
        {Label2, {QRect(519, 213, 126, 16), true, false}},
        {Label3, {QRect(615, 253, 43, 90), true, true}},
        {Label4, {QRect(295, 213, 116, 16), true, false}},
        {Label5, {QRect(391, 253, 43, 90), true, true}},
        {Label6, {QRect(624, 328, 25, 52), true, true}},
        {Label7, {QRect(247, 357, 96, 16), true, false}},
    };
    // Everything keeps its distance to the bottom edge, and to the left or
    // the right edge as anchored.
    const QSize grown = client->size() - DesignClient;
    for (const auto& [control, place] : controls) {
        // The gauge keeps its designed size; labels size themselves to their text.
        const QSize size = control == CGauge1 ? place.design.size() : control->sizeHint();
        const int shift = place.right ? grown.width() : 0;
        const int left = place.rightAligned ? place.design.left() + place.design.width() - size.width() + shift
                                            : place.design.left() + shift;
        control->setGeometry(QRect(QPoint(left, place.design.top() + grown.height()), size));
    }
    if (Hints && Hints->isVisible())
        ShowHints();
}

Options TForm1::CurrentOptions() const
{
    Options options;
    options.errorCorrection = N6->isChecked();
    options.frequentSequences = N12->isChecked();
    options.errorLimit = CGauge1->MaxValue();
    return options;
}

// Carries out what the rules answered, one step after the other; a step that
// throws (AddResult) leaves the rest undone.
void TForm1::Perform(const Effects& effects)
{
    using Kind = Effect::Kind;
    for (const Effect& effect : effects) {
        switch (effect.kind) {
        case Kind::CloseWindow: close(); break;
        case Kind::Repaint: Repaint(); break;
        case Kind::PlaySound: PlaySound(effect.sound, false); break;
        case Kind::PlaySoundSync: PlaySound(effect.sound, true); break;
        case Kind::Pause:
            // A real blocking pause: keys typed meanwhile wait in the queue.
            if (sleeper)
                sleeper(std::chrono::milliseconds(effect.pauseMs));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(effect.pauseMs));
            break;
        case Kind::SetTypedLabel:
            // Only marked for painting here: the repaint of the line that
            // follows puts the count on the screen in the same go.
            Label5->setText(ToQString(IntToStr(trainer->State().TypedCount)));
            PlaceControls();
            typedCountStale = true;
            break;
        case Kind::HighlightKey: Form4->HighlightKey(trainer->State().CurrentChar()); break;
        case Kind::AddResult:
            Form3->AddResult(UserName, trainer->State().TypedCount, trainer->State().ElapsedSeconds);
            break;
        case Kind::ShowRecords: Form3->ShowModal(); break;
        case Kind::NextLine:
            trainer->Carry(effect, CurrentOptions());
            ShowDrilledLetters();  // the level may have risen
            break;
        case Kind::EndTraining: trainer->Carry(effect, CurrentOptions()); break;
        case Kind::JudgedKey:
            trainingLog.Judged(effect, trainer->State().Level, CurrentOptions(),
                               clock ? clock() : history::Moment::Now());
            break;
        case Kind::RecordTraining:
            // Handed to the writer's thread: the end of a training never waits for the disk.
            if (auto training = trainingLog.Finish(effect, UserName, clock ? clock() : history::Moment::Now()))
                historyWriter.Submit(std::move(*training));
            break;
        }
    }
    if (std::exchange(typedCountStale, false))
        Label5->repaint();
}

// Without "Звук" nothing is played, but the pauses still take their time.
void TForm1::PlaySound(SoundId sound, bool toEnd)
{
    if (!N9->isChecked())
        return;
    if (soundPlayer)
        soundPlayer(sound, toEnd);
    else if (toEnd)
        Sound::Instance().PlayToEnd(sound);
    else
        Sound::Instance().Play(sound);
}

// Synchronous: a pause that follows blocks the event loop, and what was
// typed must be on the screen during it. Only what differs from the last
// repaint is painted: a key changes a cell or two, or the rest of the line
// when a marker comes or goes.
void TForm1::Repaint()
{
    // The gauge is handed its value before the paint rather than in it, so
    // that a new sector reaches the screen now and not one repaint late.
    const int percent = CGauge1->PercentDone();
    CGauge1->SetProgress(trainer->State().ErrorCount);
    if (CGauge1->PercentDone() != percent)
        CGauge1->repaint();

    Picture picture = PictureNow();
    const QRegion stale = onScreenKnown ? ChangedArea(onScreen, picture) : QRegion(client->rect());
    onScreen = std::move(picture);
    onScreenKnown = client->isVisible();
    // A synchronous repaint paints everything of the window that waits for
    // painting, the new count too.
    if (!stale.isEmpty())
        typedCountStale = false;
    client->repaint(stale);
    if (std::exchange(typedCountStale, false))
        Label5->repaint();
    // The line, the big letter or the end picture may have moved out of its way.
    if (Hints->isVisible())
        ShowHints();
}

// The hint stands where nothing of the training is drawn: below the line
// (the band above it is kept free) down to the captions, or left of a big
// letter or of the end picture.
void TForm1::ShowHints()
{
    QRect drawn;
    for (const PictureItem& item : PictureNow())
        drawn |= item.area;
    const int bottom = Label1->y() - 3;
    const int top = std::max(drawn.isNull() ? 0 : drawn.bottom() + 4, 40);
    std::vector<QRect> areas{QRect(QPoint(8, top), QPoint(client->width() - 9, bottom))};
    if (!drawn.isNull())
        areas.push_back(QRect(QPoint(8, 40), QPoint(drawn.left() - 9, bottom)));
    Hints->Show(keyHints, areas);
}

void TForm1::AskUserName()
{
    const QString current = ToQString(UserName);
    if (const std::optional<QString> answer = namePrompt ? namePrompt(this, current) : AskInDialog(this, current))
        UserName = NameFromInput(*answer);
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

// Leaving only records the training (RecordTraining), which no window carries out.
void TForm1::KeepTrainingInProgress() { Perform(trainer->Leave(EndReason::Exit)); }

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Keys that type nothing (Shift alone, arrows, Alt with a letter, F10)
    // go on to Qt; so does a character the code page cannot hold.
    const KeyPress press = KeyPressOf(*event);
    const std::optional<unsigned char> key = JudgedKey(press, RussianLayoutOption->isChecked());
    if (!key) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    if (keyHints.KeyJudged(*key, press.shift, AskedCharacter(trainer->State())))
        ShowHints();
    Perform(trainer->FormKeyPress(*key, CurrentOptions()));
}

// Tab is a character to be judged, not a move to the next control.
bool TForm1::focusNextPrevChild(bool) { return false; }

void TForm1::Timer1Timer()
{
    if (const std::optional<TickResult> tick = trainer->Timer1Timer()) {
        Label3->setText(ToQString(IntToStr(tick->speed)));
        Label6->setText(ToQString(FormatScore(tick->score)));
        PlaceControls();
    }
}

void TForm1::N3Click() { StartTraining(EndReason::NewTraining); }

void TForm1::StartTraining(EndReason ending)
{
    Perform(trainer->N3Click(CurrentOptions(), ending));
    // The first line is a drill, which no weight changes: the weights are
    // judged once the training that ended is kept, so that it counts too.
    TakeWeakLetters();
    ShowDrilledLetters();
}

// Judged once per training, from the history as it stands at its start;
// frequent sequences, when ticked too, win.
void TForm1::TakeWeakLetters()
{
    letterWeights.reset();
    if (WeakLettersOption->isChecked() && !N12->isChecked()) {
        // Written on the writer's thread in a few milliseconds; a history
        // locked for longer is read as it stands.
        historyWriter.Flush(WaitForTheEndedTraining);
        letterWeights = WeightsForTraining(letterTallies, UserName);
    }
    if (letterWeights)
        generator->DrillWeakLetters(*letterWeights);
    else
        generator->MixEvenly();
}

void TForm1::ShowDrilledLetters()
{
    const bool shown = WeakLettersOption->isChecked() && !N12->isChecked();
    if (shown) {
        WeakLettersLabel->setText(
            ToQString(DrilledLettersCaption(letterWeights, LetterCountOfLevel(trainer->State().Level))));
        WeakLettersLabel->resize(WeakLettersLabel->sizeHint());
    }
    WeakLettersLabel->setVisible(shown);
}

void TForm1::N5Click()
{
    Form2->TrackBar1->setValue(trainer->State().Level);
    if (Form2->ShowModal() != QDialog::Accepted)
        return;
    trainer->State().Level = Form2->TrackBar1->value();
    StartTraining(EndReason::Level);
}

void TForm1::N7Click() { AskUserName(); }

void TForm1::N8Click() { Repaint(); }

void TForm1::N4Click() { Form3->ShowModal(); }

void TForm1::ShowStatistics()
{
    // The training that just ended is on its way to the file: a moment for it
    // to arrive, so that the window shows it.
    historyWriter.Flush(std::chrono::milliseconds(1000));
    if (statisticsOpener)
        statisticsOpener();
    else
        OpenStatistics(this, *Form4, history::HistoryFileName, UserName);
}

void TForm1::N11Click()
{
    FixedMessageBox box(QMessageBox::Information, QStringLiteral("О программе"),
                        QStringLiteral("Программа-тренажер Стукотей версия 1.0 для набора текста  \"вслепую\".\n\n"
                                       "Разработчики Стукотея, 2026"),
                        this);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void TForm1::N2Click() { close(); }

// ---- Painting -------------------------------------------------------------

TForm1::Picture TForm1::PictureNow() const
{
    const TrainingState& state = trainer->State();
    Picture picture;
    if (state.TrainingOver) {
        const QPoint at((OuterWidth() - PictureWidth) / 2, 40);
        picture.push_back({PictureItem::Kind::TrainingOver, {}, false, at, QRect(at, QSize(PictureWidth, PictureHeight))});
    } else {
        LayOutPracticeLine(picture, 8, 64, state.PracticeLine);
    }
    return picture;
}

void TForm1::LayOutPracticeLine(Picture& picture, int x, int y, const Text& line) const
{
    const std::int32_t cursor = trainer->State().CursorPos;
    if (N8->isChecked()) {
        const Text text = CharAt(line, cursor);
        const Glyph glyph = Measure(text, BigLetterFont, BigSymbolFont);
        const QPoint at((OuterWidth() - glyph.width) / 2, 40);
        const QRect frame(at, QSize(glyph.width, glyph.height));
        picture.push_back({PictureItem::Kind::BigLetter, text, false, at, frame | glyph.ink.translated(at)});
        return;
    }
    picture.reserve(line.size());
    for (std::int32_t i = 1; i <= static_cast<std::int32_t>(line.size()); ++i) {
        Text text = CharAt(line, i);
        const Glyph& glyph = CellGlyph(text);
        const QPoint at(x, y);
        // The shadow row and column lie just outside the box.
        const QRect cell(at, QSize(glyph.width + 1, glyph.height + 1));
        picture.push_back({PictureItem::Kind::Cell, std::move(text), i == cursor, at, cell | glyph.ink.translated(at)});
        x += glyph.width + 1;
    }
}

// Items are compared place by place: an item that differs is painted where
// it was and where it is now.
QRegion TForm1::ChangedArea(const Picture& before, const Picture& after)
{
    QRegion changed;
    const std::size_t common = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < common; ++i)
        if (!(before[i] == after[i]))
            changed += Reach(before[i].area) | Reach(after[i].area);
    for (std::size_t i = common; i < before.size(); ++i)
        changed += Reach(before[i].area);
    for (std::size_t i = common; i < after.size(); ++i)
        changed += Reach(after[i].area);
    return changed;
}

// At a fractional scale a line on an item's edge may fall on the device
// pixel just outside it: a pixel more all round is repainted and redrawn.
QRect TForm1::Reach(const QRect& area) { return area.adjusted(-1, -1, 1, 1); }

TForm1::Glyph TForm1::Measure(const Text& text, const QFont& font, const QFont& symbolFont) const
{
    const bool marker = text == Text(1, ErrorMarker);
    Glyph glyph;
    glyph.font = marker ? &symbolFont : &font;
    glyph.text = marker ? QString(QChar(LeftArrow)) : ToQString(text);
    const QFontMetrics metrics(*glyph.font);
    glyph.width = metrics.horizontalAdvance(glyph.text) + 4;
    glyph.height = metrics.height() + 4;
    glyph.ascent = metrics.ascent();
    if (!glyph.text.isEmpty())
        glyph.ink = metrics.boundingRect(glyph.text).translated(2, 2 + glyph.ascent).adjusted(-1, -1, 1, 1);
    return glyph;
}

const TForm1::Glyph& TForm1::CellGlyph(const Text& text) const
{
    std::optional<Glyph>& glyph = cellGlyphs[static_cast<unsigned char>(text.at(0))];
    if (!glyph)
        glyph = Measure(text, CellFont, CellSymbolFont);
    return *glyph;
}

void TForm1::FormPaint(QPainter& painter, const QRegion& dirty)
{
    using Kind = PictureItem::Kind;
    for (const PictureItem& item : PictureNow()) {
        if (!dirty.intersects(Reach(item.area)))
            continue;
        switch (item.kind) {
        case Kind::TrainingOver: {
            const QImage& picture = TrainingOverPicture();
            painter.drawImage(item.at + trainingOverOffset, picture);
            break;
        }
        case Kind::BigLetter: DrawBigLetter(painter, item.text, item.at.x()); break;
        case Kind::Cell:
            DrawLetterCell(painter, item.text, item.current ? QColor(Qt::white) : NormalCellColour, item.at.x(),
                           item.at.y(), item.current);
            break;
        }
    }
    // Repaint has handed the gauge its value already; a paint from elsewhere
    // (the first showing, a grab) hands it here, before the gauge, a child,
    // paints itself.
    CGauge1->SetProgress(trainer->State().ErrorCount);
}

const QImage& TForm1::TrainingOverPicture() const
{
    if (trainingOverPicture.isNull()) {
        // Only the part that is not transparent is kept: the rest draws nothing.
        const QImage whole = WithTransparentColour(MakeTrainingOverPicture());
        const QRect kept = OpaqueArea(whole);
        trainingOverPicture = whole.copy(kept);
        trainingOverOffset = kept.topLeft();
    }
    return trainingOverPicture;
}

int TForm1::DrawLetterCell(QPainter& painter, const Text& text, const QColor& fillColour, int x, int y,
                           bool isCurrent)
{
    const Glyph& glyph = CellGlyph(text);
    const int w = glyph.width;
    const int h = glyph.height;

    painter.fillRect(QRect(x, y, w, h), fillColour);
    painter.setFont(*glyph.font);
    painter.setPen(Qt::black);
    painter.drawText(x + 2, y + 2 + glyph.ascent, glyph.text);

    // The bevel's lines leave out their end points, so they are drawn as
    // one-pixel strips; the corner (x + w, y) stays as it was.
    painter.fillRect(QRect(x, y + 1, 1, h), clBtnHighlight);
    painter.fillRect(QRect(x, y, w, 1), clBtnHighlight);
    painter.fillRect(QRect(x, y + h, w, 1), clBtnShadow);
    painter.fillRect(QRect(x + w, y + 1, 1, h), clBtnShadow);

    if (isCurrent) {
        // A 1-px pen outlines columns x and x + w and rows y and y + h.
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(x, y, w, h));
    }
    return x + w + 1;
}

void TForm1::DrawBigLetter(QPainter& painter, const Text& text, int bx)
{
    const Glyph glyph = Measure(text, BigLetterFont, BigSymbolFont);
    const int w = glyph.width;
    const int h = glyph.height;

    // The letter stands on the window colour: the box is not filled.
    painter.setFont(*glyph.font);
    painter.setPen(Qt::black);
    painter.drawText(bx + 2, 42 + glyph.ascent, glyph.text);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(QRect(bx, 40, w - 1, h - 1));
}
