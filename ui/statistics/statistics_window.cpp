#include "ui/statistics/statistics_window.h"

#include "core/history/file_state.h"
#include "core/history/time_axis.h"
#include "core/history/training_kind.h"
#include "core/text/number_format.h"
#include "ui/shell/window_group.h"
#include "ui/shell/x_window.h"
#include "ui/shell/fixed_dialog.h"
#include "ui/shell/qt_text.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/practice_calendar/practice_calendar.h"
#include "ui/statistics/key_heat_map.h"

#include <QBoxLayout>
#include <QTabWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSaveFile>
#include <QTimer>
#include <QStackedWidget>
#include <QStringList>
#include <QGraphicsLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace {

using history::AverageWindow;
// The chart's least height, and where the screen is low.
constexpr int ChartHeight = 260, LowChartHeight = 170;
// The room the user's caption keeps at least: a name of some twenty letters.
constexpr int UserCaptionRoom = 280;
// How long a locked history is left before it is read again.
constexpr int LockedRetryMs = 1000;

// A count with the noun in the form it takes after it; each form holds %1
// where the count goes ("%1 раз", "%1 раза", "%1 раз").
QString Counted(std::int64_t count, const char* one, const char* few, const char* many)
{
    const PluralForm form = RussianPluralForm(count);
    return QString::fromUtf8(form == PluralForm::One ? one : form == PluralForm::Few ? few : many).arg(count);
}

QString Quoted(const Text& text) { return QStringLiteral("«%1»").arg(ToQString(text)); }

// A key by its name, which is masculine (пробел, Backspace), or a character
// in quotes, which reads as neuter.
struct KeyName {
    QString text;
    bool named;
};

KeyName NameOf(unsigned char key)
{
    switch (key) {
    case ' ': return {QStringLiteral("пробел"), true};
    case KeyBackspace: return {QStringLiteral("Backspace"), true};
    case '\t': return {QStringLiteral("Tab"), true};
    case '\r': return {QStringLiteral("Enter"), true};
    default: return {Quoted(Text(1, static_cast<char>(key))), false};
    }
}

// "нужно «ш» — нажато «щ»: 12 раз", "нужен пробел — нажато «а»: 3 раза";
// the right character judged wrong was typed with its own hand's Shift:
// "нужно «Р» — нажат правый Shift: 2 раза".
QString ConfusionText(const history::Confusion& confusion)
{
    const KeyName expected = NameOf(confusion.expected), typed = NameOf(confusion.typed);
    if (confusion.expected == confusion.typed) {
        const std::optional<KeyTypingCharacter> key = KeyTyping(confusion.expected);
        const bool left = key && key->hand == Hand::Left;
        return QStringLiteral("нужно %1 — нажат %2 Shift: %3")
            .arg(expected.text, left ? QStringLiteral("левый") : QStringLiteral("правый"),
                 Counted(confusion.times, "%1 раз", "%1 раза", "%1 раз"));
    }
    return QStringLiteral("%1 %2 — %3 %4: %5")
        .arg(expected.named ? QStringLiteral("нужен") : QStringLiteral("нужно"), expected.text,
             typed.named ? QStringLiteral("нажат") : QStringLiteral("нажато"), typed.text,
             Counted(confusion.times, "%1 раз", "%1 раза", "%1 раз"));
}

// The weights the weak-letter lines draw by, as the main window judges them.
QString WeakLettersText(const std::vector<LetterTally>& tallies)
{
    QStringList letters;
    for (const HeavierLetter& heavier : HeavierLetters(tallies)) {
        QString times = QString::number(heavier.times, 'f', 1).replace(u'.', u',');
        if (times.endsWith(QStringLiteral(",0")))
            times.chop(2);
        letters << QStringLiteral("%1 ×%2").arg(Quoted(Text(1, static_cast<char>(heavier.letter))), times);
    }
    if (letters.isEmpty())
        return QStringLiteral("Упражнения на трудные буквы: все буквы идут поровну.");
    return QStringLiteral("Упражнения на трудные буквы дают чаще других: %1 (во сколько раз чаще буквы без ошибок, "
                          "по %2 каждой; буквы, заданные меньше %3, считаются трудными).")
        .arg(letters.join(QStringLiteral(", ")),
             Counted(RecentAskedPerLetter, "последнему %1 заданию", "последним %1 заданиям", "последним %1 заданиям"),
             // «меньше» asks for the genitive: меньше 1 раза, 2 раз, 5 раз.
             Counted(EnoughAskedToJudge, "%1 раза", "%1 раз", "%1 раз"));
}

// What the colours and frames of the keyboard mean; `framed`: whether any
// key has the presses to be framed.
QString KeyLegendText(bool framed)
{
    const QString colours =
        QStringLiteral("Цвет клавиши — доля ошибок по %1 (зелёный — без ошибок, красный — %2 % и больше)")
            .arg(Counted(RecentJudgementsPerKey, "последнему %1 нажатию", "последним %1 нажатиям",
                         "последним %1 нажатиям"),
                 QString::number(static_cast<int>(KeyHeatMap::RedErrorRate * 100)));
    if (!framed)
        return colours + QStringLiteral("; самые медленные клавиши будут в рамке, когда хоть одна будет нажата "
                                        "верно %1.")
                             .arg(Counted(KeyHeatMap::LeastTimedPresses, "%1 раз", "%1 раза", "%1 раз"));
    // «не меньше» asks for the genitive: не меньше 1 раза, 2 раз, 5 раз.
    return colours + QStringLiteral("; в рамке — %1 из нажатых верно не меньше %2, с медианой времени от "
                                    "предыдущего нажатия, мс.")
                         .arg(Counted(KeyHeatMap::SlowKeysMarked, "%1 самая медленная клавиша",
                                      "%1 самые медленные клавиши", "%1 самых медленных клавиш"),
                              Counted(KeyHeatMap::LeastTimedPresses, "%1 раза", "%1 раз", "%1 раз"));
}

// A mode as trainings.mode names it, as the window names it.
QString ModeCaption(const std::string& mode)
{
    const std::optional<history::TrainingMode> known = history::TrainingModeFromName(mode);
    if (!known)
        return QString::fromStdString(mode);
    switch (*known) {
    case history::TrainingMode::Letters: return QStringLiteral("буквы уровней");
    case history::TrainingMode::Frequent: return QStringLiteral("частые последовательности");
    case history::TrainingMode::Words: return QStringLiteral("слова");
    case history::TrainingMode::Text: return QStringLiteral("тексты");
    case history::TrainingMode::Test: return QStringLiteral("проверка скорости");
    }
    return QString::fromStdString(mode);
}

QString Duration(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    if (hours > 0)
        return QStringLiteral("%1 ч %2 мин").arg(hours).arg(minutes);
    return QStringLiteral("%1 мин %2 с").arg(minutes).arg(seconds % 60);
}

}  // namespace

QString TStatisticsWindow::Explain(history::HistoryError::Problem problem)
{
    using Problem = history::HistoryError::Problem;
    switch (problem) {
    case Problem::Missing: return QStringLiteral("Тренировок пока нет.");
    case Problem::NotDatabase:
        return QStringLiteral("Файл History.db — не история тренажёра (это не база данных или база другой "
                              "программы), поэтому он оставлен как есть и новые тренировки в него не записываются.");
    case Problem::Damaged:
        return QStringLiteral("Файл истории History.db повреждён, поэтому он оставлен как есть и новые тренировки "
                              "в него не записываются.");
    case Problem::ReadOnly:
        return QStringLiteral("В файл истории History.db нельзя записывать: он сам или его папка только для чтения.");
    case Problem::Unreadable:
        return QStringLiteral("Файл истории History.db не удаётся прочитать: нет доступа или это не обычный файл.");
    case Problem::NewerSchema:
        return QStringLiteral("Файл истории History.db записан более новой версией тренажёра, и эта версия его не "
                              "читает и не изменяет.");
    case Problem::Locked:
        return QStringLiteral("Файл истории History.db занят другой программой: статистика появится, как только он "
                              "освободится.");
    case Problem::Full: return QStringLiteral("На диске не осталось места для файла истории History.db.");
    }
    return {};
}

QString TStatisticsWindow::ReadingMessage() { return QStringLiteral("Статистика читается из файла History.db…"); }

TStatisticsWindow::TStatisticsWindow(const TForm4& keyboard, const std::string& historyPath, const Text& user,
                                     std::int64_t nowUnix, QWidget* parent, StatisticsWrites writes)
    : QDialog(parent, ResizableDialogFlags), keyboard(keyboard), path(historyPath), user(user), nowUnix(nowUnix),
      writes(std::move(writes))
{
    setWindowTitle(QStringLiteral("Статистика"));
    setModal(true);
    // Minimised, it would take the whole trainer down with it.
    NeverMinimise(this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    UserCaption = new QLabel(QStringLiteral("Пользователь %1").arg(Quoted(user)), this);
    UserCaption->setTextFormat(Qt::PlainText);
    // A long name is cut rather than widening the window past the screen;
    // its tip shows it whole. An ordinary one is read whole even in the
    // window sized for a sentence alone.
    UserCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    UserCaption->setMinimumWidth(
        std::min(UserCaption->fontMetrics().horizontalAdvance(UserCaption->text()), UserCaptionRoom));
    UserCaption->setToolTip(UserCaption->text());
    top->addWidget(UserCaption, 1);
    top->addWidget(new QLabel(QStringLiteral("Период:"), this));
    ModeBox = new QComboBox(this);
    ModeBox->hide();
    top->addWidget(ModeBox);
    PeriodBox = new QComboBox(this);
    PeriodBox->addItems({QStringLiteral("7 дней"), QStringLiteral("30 дней"), QStringLiteral("всё время")});
    top->addWidget(PeriodBox);
    SaveButton = new QPushButton(QStringLiteral("Сохранить как CSV…"), this);
    SaveButton->setAutoDefault(false);
    top->addWidget(SaveButton);
    layout->addLayout(top);
    FileNote = new QLabel(this);
    FileNote->setTextFormat(Qt::PlainText);
    FileNote->setWordWrap(true);
    FileNote->setMaximumWidth(960);
    FileNote->setStyleSheet(QStringLiteral("color: #a04000"));
    FileNote->hide();
    layout->addWidget(FileNote);

    pages = new QStackedWidget(this);
    MessageLabel = new QLabel(pages);
    MessageLabel->setTextFormat(Qt::PlainText);
    MessageLabel->setWordWrap(true);
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setMinimumSize(500, 200);
    pages->addWidget(MessageLabel);

    auto* content = new QWidget(pages);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    chartPages = new QStackedWidget(content);
    Chart = new QChartView(chartPages);
    Chart->setMinimumSize(690, ChartHeight);
    Chart->setRenderHint(QPainter::Antialiasing);
    chartPages->addWidget(Chart);
    ChartMessage = new QLabel(chartPages);
    ChartMessage->setAlignment(Qt::AlignCenter);
    chartPages->addWidget(ChartMessage);
    contentLayout->addWidget(chartPages, 1);
    // The calendar of practice days: a window of its own from the top row,
    // so that the statistics keep their room on a small screen.
    auto* calendarWindow = new QDialog(this, ResizableDialogFlags);
    calendarWindow->setWindowTitle(QStringLiteral("Календарь занятий"));
    // Modal over the statistics as they are over the main window: minimised,
    // it would take the whole trainer down with it.
    NeverMinimise(calendarWindow);
    auto* calendarLayout = new QVBoxLayout(calendarWindow);
    Calendar = new TPracticeCalendar(calendarWindow);
    calendarLayout->addWidget(Calendar);
    CalendarButton = new QPushButton(QStringLiteral("Календарь…"), this);
    CalendarButton->setAutoDefault(false);
    top->insertWidget(top->count() - 1, CalendarButton);
    // Tab goes along the top row as it is drawn.
    setTabOrder(PeriodBox, CalendarButton);
    connect(CalendarButton, &QPushButton::clicked, calendarWindow, &QDialog::exec);

    auto* keysRow = new QHBoxLayout;
    auto* keysColumn = new QVBoxLayout;
    Keys = new KeyHeatMap(keyboard, content);
    keysColumn->addWidget(Keys);
    keysRow->addLayout(keysColumn);
    auto* confusionColumn = new QVBoxLayout;
    confusionColumn->addWidget(new QLabel(QStringLiteral("Частые ошибки:"), content));
    ConfusionList = new QListWidget(content);
    ConfusionList->setMinimumWidth(260);
    // A line too long for the column (a count of four digits, a named key)
    // wraps rather than being cut or scrolled sideways.
    ConfusionList->setWordWrap(true);
    ConfusionList->setTextElideMode(Qt::ElideNone);
    ConfusionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    confusionColumn->addWidget(ConfusionList);
    keysRow->addLayout(confusionColumn);
    contentLayout->addLayout(keysRow);
    // Below the keyboard and the confusions, where it needs two lines at
    // most, whatever size the keyboard is drawn in.
    KeyLegend = new QLabel(KeyLegendText(true), content);
    KeyLegend->setWordWrap(true);
    KeyLegend->setMaximumWidth(960);
    contentLayout->addWidget(KeyLegend);
    TotalsLabel = new QLabel(content);
    TotalsLabel->setTextFormat(Qt::PlainText);
    contentLayout->addWidget(TotalsLabel);
    WeakLettersLabel = new QLabel(content);
    WeakLettersLabel->setTextFormat(Qt::PlainText);
    WeakLettersLabel->setWordWrap(true);
    WeakLettersLabel->setMaximumWidth(960);
    contentLayout->addWidget(WeakLettersLabel);
    pages->addWidget(content);
    layout->addWidget(pages, 1);

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setAutoDefault(true);
    close->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveButton, &QPushButton::clicked, this, &TStatisticsWindow::SaveCsv);
    connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] { ShowMode(); });
    connect(PeriodBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { ShowPeriod(static_cast<Period>(index)); });
    Load();
}

TStatisticsWindow::~TStatisticsWindow() = default;

QString TStatisticsWindow::Message() const { return pages->currentIndex() == 0 ? MessageLabel->text() : QString(); }

void TStatisticsWindow::ShowMessage(const QString& sentence, bool statisticsToCome)
{
    MessageLabel->setText(sentence);
    pages->setCurrentIndex(0);
    PeriodBox->setEnabled(false);
    // While the statistics are on their way the window keeps their size, so
    // that it does not jump when they come.
    if (statisticsToCome)
        return;
    // A sentence alone needs no window sized for the statistics it stands for.
    pages->widget(1)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pages->updateGeometry();
    setMinimumSize(0, 0);
    // Qt would size the window by the wrapped sentence laid out narrow, as
    // tall as the hidden statistics.
    layout()->activate();
    resize(minimumSizeHint());
    if (isVisible())
        PlaceAboveStrip();
}

void TStatisticsWindow::Load()
{
    SaveButton->setEnabled(false);
    reading = true;
    ShowMessage(ReadingMessage(), true);
    StartReader(writes);
}

void TStatisticsWindow::StartReader(StatisticsWrites asked)
{
    checkingPages = true;
    reader = std::make_unique<StatisticsReader>(
        this, path, user, std::move(asked), [this](StatisticsData read) { Show(std::move(read)); },
        [this](std::optional<history::HistoryError> damage) { PagesChecked(std::move(damage)); });
}

void TStatisticsWindow::Show(StatisticsData read)
{
    reading = false;
    data = std::move(read);
    Present();
}

// The check of the pages answers after the statistics came: a damaged
// file's sentence takes their place, as it would have had the answer come first.
void TStatisticsWindow::PagesChecked(std::optional<history::HistoryError> damage)
{
    checkingPages = false;
    if (!damage || reading || data.problem)
        return;
    MarkDamaged(data, *damage);
    Present();
}

void TStatisticsWindow::Present()
{
    using Problem = history::HistoryError::Problem;
    ShowFileNote();
    // A name that no line could hold is shortened in the middle, where the
    // sentence cannot break it; the caption's tip shows it whole.
    const QString name = MessageLabel->fontMetrics().elidedText(ToQString(user), Qt::ElideMiddle,
                                                                MessageLabel->minimumWidth() * 3 / 4);
    const QString noTrainings = QStringLiteral("У пользователя «%1» пока нет ни одной тренировки: статистика появится "
                                               "после первой.")
                                    .arg(name);
    if (data.problem == Problem::Locked) {
        // Another program's write or lock: read again once it has had a moment.
        ShowMessage(Explain(Problem::Locked), true);
        reading = true;
        QTimer::singleShot(LockedRetryMs, this, [this] {
            // The writer has had its moment: only what waits is asked again.
            StartReader(StatisticsWrites{{}, writes.waitingNote, writes.pages});
        });
        return;
    }
    if (data.problem) {
        SaveButton->setEnabled(false);
        ModeBox->hide();
        ShowMessage(*data.problem == Problem::Missing ? noTrainings : Explain(*data.problem));
        return;
    }
    const history::Totals& totals = data.totals;
    if (totals.trainings == 0) {
        ShowMessage(noTrainings);
        return;
    }
    Calendar->SetDays(data.days, practice_days::LocalDay(std::chrono::system_clock::from_time_t(nowUnix)),
                      data.goalMinutes);
    {
        const QSignalBlocker quiet(ModeBox);
        ModeBox->clear();
        ModeBox->addItem(QStringLiteral("все тренировки"));
        for (const StatisticsData::OfMode& ofMode : data.modes)
            ModeBox->addItem(ModeCaption(ofMode.mode));
        ModeBox->setVisible(!data.modes.empty());
    }
    WeakLettersLabel->setText(WeakLettersText(data.letters));
    ConfusionList->clear();
    for (const history::Confusion& c : data.confusions)
        ConfusionList->addItem(ConfusionText(c));
    pages->widget(1)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pages->setCurrentIndex(1);
    PeriodBox->setEnabled(true);
    SaveButton->setEnabled(true);
    ShowMode();
    KeepTextsWhole();
    if (isVisible())
        PlaceAboveStrip();
}

// The totals, the keyboard and the chart of the mode chosen, or of all.
void TStatisticsWindow::ShowMode()
{
    const int chosen = ModeBox->currentIndex() - 1;
    const bool one = chosen >= 0 && chosen < static_cast<int>(data.modes.size());
    const history::Totals& totals = one ? data.modes[static_cast<std::size_t>(chosen)].totals : data.totals;
    TotalsLabel->setText(QStringLiteral("Тренировок: %1    Время: %2    Набрано символов: %3    "
                                        "Лучшая скорость: %4 сим/мин    Средняя скорость: %5 сим/мин")
                             .arg(totals.trainings)
                             .arg(Duration(totals.seconds))
                             .arg(totals.typed)
                             .arg(totals.bestSpeed)
                             .arg(totals.averageSpeed));
    Keys->SetTallies(one ? data.modes[static_cast<std::size_t>(chosen)].keys : data.keys);
    KeyLegend->setText(KeyLegendText(!Keys->SlowestKeys().empty()));
    shownTrainings.clear();
    for (const history::TrainingPoint& training : data.trainings)
        if (!one || training.mode == data.modes[static_cast<std::size_t>(chosen)].mode)
            shownTrainings.push_back(training);
    ShowPeriod(static_cast<Period>(PeriodBox->currentIndex()));
}

void TStatisticsWindow::ShowFileNote()
{
    // The trainer's own count first: it knows of the trainings it keeps in
    // memory too; then what waits beside the file (other trainers' as well).
    QString note = ToQString(data.writerNote);
    if (note.isEmpty())
        note = ToQString(history::WaitingNote(data.waitingInFile, data.fileProblem));
    if (!note.isEmpty())
        note += QStringLiteral(". Они будут записаны, как только файл сможет их принять.");
    else if (data.fileProblem && !data.problem)
        note = Explain(data.fileProblem->What());
    FileNote->setText(note);
    FileNote->setVisible(!note.isEmpty());
}

void TStatisticsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Before it is mapped: Qt has centred it over the main window by now.
    if (!event->spontaneous())
        PlaceAboveStrip();
}

// Where the main window stands: above the keyboard strip, which the window
// would cover on a small screen.
void TStatisticsWindow::PlaceAboveStrip()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen* screen = keyboard.screen() ? keyboard.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    if (keyboard.isVisible() && keyboard.geometry().top() > area.top())
        area.setBottom(std::min(area.bottom(), keyboard.geometry().top() - 1));
    // The frame is known once the window manager has framed a window: the
    // main window's tells this one's before it is mapped.
    std::optional<QMargins> frame = FrameExtents(this);
    if (!frame && parentWidget())
        frame = FrameExtents(parentWidget()->window());
    FitInto(area, frame.value_or(QMargins()));
}

void TStatisticsWindow::FitInto(const QRect& area, const QMargins& frame)
{
    const int room = area.height() - frame.top() - frame.bottom();
    if (pages->currentIndex() == 1 || reading) {
        // The chart lower first, then the keyboard drawn smaller, down to
        // two fifths, until the window fits.
        Chart->setMinimumHeight(ChartHeight);
        Keys->SetScale(1.0);
        KeepTextsWhole();
        const bool wasLow = lowChart;
        lowChart = minimumHeight() > room;
        for (int step = 0; minimumHeight() > room && step <= 12; ++step) {
            Chart->setMinimumHeight(LowChartHeight);
            Keys->SetScale(1.0 - 0.05 * step);
            KeepTextsWhole();
        }
        if (lowChart != wasLow)
            ShowPeriod(static_cast<Period>(PeriodBox->currentIndex()));
    }
    const int width = std::clamp(this->width(), minimumWidth(), std::max(minimumWidth(), area.width() - frame.left() - frame.right()));
    const int height = std::clamp(this->height(), minimumHeight(), std::max(minimumHeight(), room));
    const int x = area.x() + (area.width() - width - frame.left() - frame.right()) / 2 + frame.left();
    const int y = area.y() + std::max(0, room - height) / 2 + frame.top();
    // The window's own place, inside the frame (move() would place the frame).
    setGeometry(x, y, width, height);
}

// Qt sizes a window by its layout's least size, which counts every wrapped
// line as one: on a small screen the window then opened so low that the
// legend ran over the keyboard. The window never gets narrower than its least
// width, and the wrapped texts need the most lines there: they are given
// those lines as their least height.
void TStatisticsWindow::KeepTextsWhole()
{
    const auto settle = [this] {
        // The statistics' page changed its size policy while hidden, which
        // tells no layout: the sizes kept of the pages are taken afresh.
        pages->updateGeometry();
        // A part that changed its size tells its parents through posted events.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layout()->activate();
    };
    for (QLabel* text : {KeyLegend, WeakLettersLabel})
        text->setMinimumHeight(0);
    settle();
    const int width = layout()->totalMinimumSize().width();
    const QMargins margins = layout()->contentsMargins();
    for (QLabel* text : {KeyLegend, WeakLettersLabel})
        text->setMinimumHeight(
            text->heightForWidth(std::min(text->maximumWidth(), width - margins.left() - margins.right())));
    settle();
    setMinimumSize(width, layout()->totalMinimumSize().height());
}

void TStatisticsWindow::ShowPeriod(Period period)
{
    if (PeriodBox->currentIndex() != static_cast<int>(period))
        PeriodBox->setCurrentIndex(static_cast<int>(period));
    if (reading || data.problem || shownTrainings.empty())
        return;
    const history::ChartPoints chart = history::ChartOf(shownTrainings, period, nowUnix);
    if (chart.points.empty()) {
        ChartMessage->setText(period == Period::Week ? QStringLiteral("За последние 7 дней тренировок не было.")
                                                     : QStringLiteral("За последние 30 дней тренировок не было."));
        chartPages->setCurrentWidget(ChartMessage);
        return;
    }

    const bool grouped = chart.grouping != history::Grouping::Training;
    const QString per = chart.grouping == history::Grouping::Day    ? QStringLiteral("за день")
                        : chart.grouping == history::Grouping::Week ? QStringLiteral("за неделю")
                                                                    : QStringLiteral("за месяц");
    const auto ms = [](std::int64_t unix) { return static_cast<double>(unix) * 1000.0; };
    auto* qchart = new QChart;
    qchart->legend()->setAlignment(Qt::AlignBottom);
    if (lowChart) {
        // Low, the chart gives its margins to the plot.
        qchart->setMargins(QMargins(2, 2, 2, 0));
        qchart->layout()->setContentsMargins(0, 0, 0, 0);
        qchart->setBackgroundRoundness(0);
    }
    QXYSeries* speed = nullptr;
    if (grouped) {
        auto* means = new QLineSeries;
        means->setPointsVisible(true);
        means->setName(QStringLiteral("Скорость, среднее %1, сим/мин").arg(per));
        speed = means;
    } else {
        auto* each = new QScatterSeries;
        each->setMarkerSize(6);
        each->setName(QStringLiteral("Скорость, сим/мин"));
        speed = each;
    }
    auto* average = new QLineSeries;
    average->setName(QStringLiteral("Скорость, среднее за %1")
                         .arg(Counted(static_cast<std::int64_t>(AverageWindow), "%1 тренировку", "%1 тренировки",
                                      "%1 тренировок")));
    auto* errors = new QLineSeries;
    errors->setName(grouped ? QStringLiteral("Ошибки, среднее %1").arg(per) : QStringLiteral("Ошибки"));
    QList<QPointF> speeds, averages, errorCounts, lows, highs;
    double topSpeed = 0, topErrors = 0;
    for (const history::ChartPoint& point : chart.points) {
        const double at = ms(point.unix);
        speeds.append({at, point.speed});
        averages.append({at, point.averageSpeed});
        errorCounts.append({at, point.errors});
        lows.append({at, point.speedLow});
        highs.append({at, point.speedHigh});
        topSpeed = std::max({topSpeed, point.speed, point.speedHigh, point.averageSpeed});
        topErrors = std::max(topErrors, point.errors);
    }
    // Whole lists at once: a point at a time redraws the series each time.
    speed->replace(speeds);
    average->replace(averages);
    errors->replace(errorCounts);
    qchart->addSeries(speed);
    qchart->addSeries(average);
    qchart->addSeries(errors);
    QAreaSeries* spread = nullptr;
    if (grouped) {
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        upper->replace(highs);
        lower->replace(lows);
        spread = new QAreaSeries(upper, lower);
        spread->setName(QStringLiteral("Скорость, средняя половина тренировок %1").arg(per));
        QColor band = speed->color();
        band.setAlpha(60);
        spread->setColor(band);
        spread->setBorderColor(band);
        qchart->addSeries(spread);
    }

    // Ticks at round local times, labelled by the window's own rule: Qt's
    // date axis spaces its ticks evenly, at any hour, with one format for all.
    const history::TimeAxis axis = history::ChartTimeAxis(history::PeriodDays(period), nowUnix,
                                                          chart.points.front().unix, chart.points.back().unix);
    auto* time = new QCategoryAxis;
    time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time->setRange(ms(axis.fromUnix), ms(axis.toUnix));
    time->setStartValue(ms(axis.fromUnix));
    for (const history::TimeTick& tick : axis.ticks)
        time->append(QString::fromStdString(tick.label), ms(tick.unix));
    time->setTitleText(QString::fromStdString(axis.title));
    auto* speedAxis = new QValueAxis;
    speedAxis->setTitleText(QStringLiteral("сим/мин"));
    speedAxis->setRange(0, std::max(10.0, topSpeed * 1.1));
    speedAxis->setLabelFormat(QStringLiteral("%d"));
    auto* errorAxis = new QValueAxis;
    errorAxis->setTitleText(QStringLiteral("ошибки"));
    errorAxis->setRange(0, std::max(10.0, std::ceil(topErrors) + 2));
    errorAxis->setLabelFormat(QStringLiteral("%d"));
    // Whole numbers at every tick: five ticks over 0..17 stand at 4,25 and
    // 8,5, which "%d" would label 4 and 8.
    speedAxis->applyNiceNumbers();
    errorAxis->applyNiceNumbers();
    if (lowChart) {
        // Low, more labels would crowd out each other: three on each axis,
        // still at whole numbers.
        for (QValueAxis* values : {speedAxis, errorAxis}) {
            values->setTickCount(3);
            values->setRange(0, std::ceil(values->max() / 2) * 2);
        }
    }
    qchart->addAxis(time, Qt::AlignBottom);
    qchart->addAxis(speedAxis, Qt::AlignLeft);
    qchart->addAxis(errorAxis, Qt::AlignRight);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(speed), static_cast<QAbstractSeries*>(average),
                                    static_cast<QAbstractSeries*>(spread)}) {
        if (!series)
            continue;
        series->attachAxis(time);
        series->attachAxis(speedAxis);
    }
    errors->attachAxis(time);
    errors->attachAxis(errorAxis);

    QChart* old = Chart->chart();
    Chart->setChart(qchart);
    delete old;
    chartPages->setCurrentWidget(Chart);
}

void TStatisticsWindow::SaveCsv()
{
    if (reading || data.problem || data.totals.trainings == 0)
        return;
    const QString suggested = QString::fromStdString(history::CsvFileName(user));
    const QString file = savePrompt ? savePrompt(this, suggested)
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить как CSV"),
                                                                   suggested, QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty())
        return;
    const std::string& csv = data.csv;
    // Written whole or not at all: a full disk leaves the former file.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) && out.write(csv.data(), static_cast<qint64>(csv.size())) == static_cast<qint64>(csv.size()) && out.commit())
        return;
    const QString failure = out.errorString();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Статистика"),
                    QStringLiteral("Не удалось сохранить файл %1: %2").arg(file, failure), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SaveFailure"));
    box.exec();
}
