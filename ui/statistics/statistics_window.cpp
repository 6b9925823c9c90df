#include "ui/statistics/statistics_window.h"

#include "core/adaptive/history_tallies.h"
#include "core/history/key_tallies.h"
#include "core/history/statistics.h"
#include "core/history/time_axis.h"
#include "core/text/number_format.h"
#include "ui/shell/fixed_dialog.h"
#include "ui/shell/qt_text.h"
#include "ui/statistics/key_heat_map.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStringList>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace {

// The judgements of each key the keyboard's colours and times are taken from:
// where the learner stands now, not years ago.
constexpr int RecentJudgementsPerKey = 1000;
constexpr int ConfusionsShown = 30;
constexpr std::size_t AverageWindow = 10;  // trainings in the moving average
constexpr std::int64_t Day = 24 * 60 * 60;
// The periods of "7 дней" and "30 дней".
constexpr int WeekDays = 7, MonthDays = 30;

// A count with the noun in the form it takes after it; each form holds %1
// where the count goes ("%1 раз", "%1 раза", "%1 раз").
QString Counted(std::int64_t count, const char* one, const char* few, const char* many)
{
    const PluralForm form = RussianPluralForm(count);
    return QString::fromUtf8(form == PluralForm::One ? one : form == PluralForm::Few ? few : many).arg(count);
}

QString Quoted(const Text& text) { return QStringLiteral("«%1»").arg(ToQString(text)); }

QString KeyName(unsigned char key)
{
    switch (key) {
    case ' ': return QStringLiteral("пробел");
    case KeyBackspace: return QStringLiteral("Backspace");
    case '\t': return QStringLiteral("Tab");
    case '\r': return QStringLiteral("Enter");
    default: return Quoted(Text(1, static_cast<char>(key)));
    }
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
        return QStringLiteral("Файл истории History.db занят другим тренажёром, откройте статистику ещё раз чуть позже.");
    case Problem::Full: return QStringLiteral("На диске не осталось места для файла истории History.db.");
    }
    return {};
}

TStatisticsWindow::TStatisticsWindow(const TForm4& keyboard, const std::string& historyPath, const Text& user,
                                     std::int64_t nowUnix, QWidget* parent)
    : QDialog(parent, ResizableDialogFlags), keyboard(keyboard), path(historyPath), user(user), nowUnix(nowUnix)
{
    setWindowTitle(QStringLiteral("Статистика"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Пользователь %1").arg(Quoted(user)), this);
    caption->setTextFormat(Qt::PlainText);
    // A long name is cut rather than widening the window past the screen;
    // its tip shows it whole.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption->setToolTip(caption->text());
    top->addWidget(caption, 1);
    top->addWidget(new QLabel(QStringLiteral("Период:"), this));
    PeriodBox = new QComboBox(this);
    PeriodBox->addItems({QStringLiteral("7 дней"), QStringLiteral("30 дней"), QStringLiteral("всё время")});
    top->addWidget(PeriodBox);
    SaveButton = new QPushButton(QStringLiteral("Сохранить как CSV…"), this);
    SaveButton->setAutoDefault(false);
    top->addWidget(SaveButton);
    layout->addLayout(top);

    pages = new QStackedWidget(this);
    message = new QLabel(pages);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setMinimumSize(500, 200);
    pages->addWidget(message);

    auto* content = new QWidget(pages);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    chartPages = new QStackedWidget(content);
    Chart = new QChartView(chartPages);
    Chart->setMinimumSize(690, 260);
    Chart->setRenderHint(QPainter::Antialiasing);
    chartPages->addWidget(Chart);
    ChartMessage = new QLabel(chartPages);
    ChartMessage->setAlignment(Qt::AlignCenter);
    chartPages->addWidget(ChartMessage);
    contentLayout->addWidget(chartPages, 1);

    auto* keysRow = new QHBoxLayout;
    auto* keysColumn = new QVBoxLayout;
    Keys = new KeyHeatMap(keyboard, content);
    keysColumn->addWidget(Keys);
    KeyLegend = new QLabel(
        QStringLiteral("Цвет клавиши — доля ошибок по %1 (зелёный — без ошибок, красный — %2 % "
                       "и больше); в рамке — %3 с медианой времени от предыдущего нажатия, мс.")
            .arg(Counted(RecentJudgementsPerKey, "последнему %1 нажатию", "последним %1 нажатиям",
                         "последним %1 нажатиям"),
                 QString::number(static_cast<int>(KeyHeatMap::RedErrorRate * 100)),
                 Counted(KeyHeatMap::SlowKeysMarked, "%1 самая медленная клавиша", "%1 самые медленные клавиши",
                         "%1 самых медленных клавиш")),
        content);
    KeyLegend->setWordWrap(true);
    KeyLegend->setMaximumWidth(Keys->width());
    keysColumn->addWidget(KeyLegend);
    keysRow->addLayout(keysColumn);
    auto* confusionColumn = new QVBoxLayout;
    confusionColumn->addWidget(new QLabel(QStringLiteral("Частые ошибки:"), content));
    ConfusionList = new QListWidget(content);
    ConfusionList->setMinimumWidth(260);
    confusionColumn->addWidget(ConfusionList);
    keysRow->addLayout(confusionColumn);
    contentLayout->addLayout(keysRow);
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
    connect(PeriodBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { ShowPeriod(static_cast<Period>(index)); });
    Load();
}

TStatisticsWindow::~TStatisticsWindow() = default;

QString TStatisticsWindow::Message() const { return pages->currentIndex() == 0 ? message->text() : QString(); }

void TStatisticsWindow::ShowMessage(const QString& sentence)
{
    message->setText(sentence);
    // A sentence alone needs no window sized for the statistics it stands for.
    pages->widget(1)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pages->setCurrentIndex(0);
    PeriodBox->setEnabled(false);
    // Qt would size the window by the wrapped sentence laid out narrow, as
    // tall as the hidden statistics.
    if (!isVisible())
        resize(minimumSizeHint());
}

void TStatisticsWindow::Load()
{
    SaveButton->setEnabled(false);
    try {
        store = std::make_unique<history::HistoryStore>(path, history::HistoryStore::Access::Read);
        const history::Totals totals = history::UserTotals(*store, user);
        if (totals.trainings == 0) {
            ShowMessage(QStringLiteral("У пользователя %1 пока нет ни одной тренировки: статистика появится после "
                                       "первой.")
                            .arg(Quoted(user)));
            return;
        }
        TotalsLabel->setText(QStringLiteral("Тренировок: %1    Время: %2    Набрано символов: %3    "
                                            "Лучшая скорость: %4 сим/мин    Средняя скорость: %5 сим/мин")
                                 .arg(totals.trainings)
                                 .arg(Duration(totals.seconds))
                                 .arg(totals.typed)
                                 .arg(totals.bestSpeed)
                                 .arg(totals.averageSpeed));
        Keys->SetTallies(history::RecentKeyTallies(*store, user, RecentJudgementsPerKey));
        WeakLettersLabel->setText(WeakLettersText(TalliesFromHistory(*store, user)));
        ConfusionList->clear();
        for (const history::Confusion& c : history::Confusions(*store, user, ConfusionsShown))
            ConfusionList->addItem(QStringLiteral("нужно %1 — нажато %2: %3")
                                       .arg(KeyName(c.expected), KeyName(c.typed),
                                            Counted(c.times, "%1 раз", "%1 раза", "%1 раз")));
        pages->widget(1)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        pages->setCurrentIndex(1);
        PeriodBox->setEnabled(true);
        SaveButton->setEnabled(true);
        ShowPeriod(static_cast<Period>(PeriodBox->currentIndex()));
        KeepTextsWhole();
    } catch (const history::HistoryError& error) {
        if (error.What() == history::HistoryError::Problem::Missing)
            ShowMessage(QStringLiteral("У пользователя %1 пока нет ни одной тренировки: статистика появится после "
                                       "первой.")
                            .arg(Quoted(user)));
        else
            ShowMessage(Explain(error.What()));
    }
}

// Qt sizes a window by its layout's least size, which counts every wrapped
// line as one: on a small screen the window then opened so low that the
// legend ran over the keyboard. The window never gets narrower than its least
// width, and the wrapped texts need the most lines there.
void TStatisticsWindow::KeepTextsWhole()
{
    layout()->activate();
    const int width = layout()->totalMinimumSize().width();
    setMinimumSize(width, layout()->totalHeightForWidth(width));
}

void TStatisticsWindow::ShowPeriod(Period period)
{
    if (!store)
        return;
    std::optional<int> days;
    if (period == Period::Week)
        days = WeekDays;
    else if (period == Period::Month)
        days = MonthDays;
    std::optional<std::int64_t> since;
    if (days)
        since = nowUnix - *days * Day;
    std::vector<history::TrainingPoint> points;
    try {
        points = history::TrainingPoints(*store, user, since);
    } catch (const history::HistoryError& error) {
        ShowMessage(Explain(error.What()));
        return;
    }
    if (PeriodBox->currentIndex() != static_cast<int>(period))
        PeriodBox->setCurrentIndex(static_cast<int>(period));
    if (points.empty()) {
        ChartMessage->setText(period == Period::Week ? QStringLiteral("За последние 7 дней тренировок не было.")
                                                     : QStringLiteral("За последние 30 дней тренировок не было."));
        chartPages->setCurrentWidget(ChartMessage);
        return;
    }

    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* speed = new QScatterSeries;
    speed->setName(QStringLiteral("Скорость, сим/мин"));
    speed->setMarkerSize(6);
    auto* average = new QLineSeries;
    average->setName(QStringLiteral("Скорость, среднее за %1")
                         .arg(Counted(static_cast<std::int64_t>(AverageWindow), "%1 тренировку", "%1 тренировки",
                                      "%1 тренировок")));
    auto* errors = new QLineSeries;
    errors->setName(QStringLiteral("Ошибки"));
    std::vector<double> speeds;
    std::int64_t topSpeed = 0;
    std::int32_t topErrors = 0;
    for (const history::TrainingPoint& point : points) {
        const double at = static_cast<double>(point.startedUnix) * 1000.0;
        speed->append(at, static_cast<double>(point.speed));
        errors->append(at, point.errors);
        speeds.push_back(static_cast<double>(point.speed));
        topSpeed = std::max(topSpeed, point.speed);
        topErrors = std::max(topErrors, point.errors);
    }
    const std::vector<double> means = history::MovingAverage(speeds, AverageWindow);
    for (std::size_t i = 0; i < points.size(); ++i)
        average->append(static_cast<double>(points[i].startedUnix) * 1000.0, means[i]);
    chart->addSeries(speed);
    chart->addSeries(average);
    chart->addSeries(errors);

    // Ticks at round local times, labelled by the window's own rule: Qt's
    // date axis spaces its ticks evenly, at any hour, with one format for all.
    const history::TimeAxis axis =
        history::ChartTimeAxis(days, nowUnix, points.front().startedUnix, points.back().startedUnix);
    const auto ms = [](std::int64_t unix) { return static_cast<double>(unix) * 1000.0; };
    auto* time = new QCategoryAxis;
    time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    time->setRange(ms(axis.fromUnix), ms(axis.toUnix));
    time->setStartValue(ms(axis.fromUnix));
    for (const history::TimeTick& tick : axis.ticks)
        time->append(QString::fromStdString(tick.label), ms(tick.unix));
    time->setTitleText(QString::fromStdString(axis.title));
    auto* speedAxis = new QValueAxis;
    speedAxis->setTitleText(QStringLiteral("сим/мин"));
    speedAxis->setRange(0, std::max<double>(10, static_cast<double>(topSpeed) * 1.1));
    speedAxis->setLabelFormat(QStringLiteral("%d"));
    auto* errorAxis = new QValueAxis;
    errorAxis->setTitleText(QStringLiteral("ошибки"));
    errorAxis->setRange(0, std::max(10, topErrors + 2));
    errorAxis->setLabelFormat(QStringLiteral("%d"));
    // Whole numbers at every tick: five ticks over 0..17 stand at 4,25 and
    // 8,5, which "%d" would label 4 and 8.
    speedAxis->applyNiceNumbers();
    errorAxis->applyNiceNumbers();
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(speedAxis, Qt::AlignLeft);
    chart->addAxis(errorAxis, Qt::AlignRight);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(speed), static_cast<QAbstractSeries*>(average)}) {
        series->attachAxis(time);
        series->attachAxis(speedAxis);
    }
    errors->attachAxis(time);
    errors->attachAxis(errorAxis);

    QChart* old = Chart->chart();
    Chart->setChart(chart);
    delete old;
    chartPages->setCurrentWidget(Chart);
}

void TStatisticsWindow::SaveCsv()
{
    if (!store)
        return;
    // A name is no path: a slash in it would pick another folder.
    QString name = ToQString(user);
    name.replace(u'/', u'_');
    const QString suggested = QStringLiteral("Статистика %1.csv").arg(name);
    const QString file = savePrompt ? savePrompt(this, suggested)
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить как CSV"),
                                                                   suggested, QStringLiteral("CSV (*.csv)"));
    if (file.isEmpty())
        return;
    QString failure;
    try {
        const std::string csv = history::TrainingsCsv(*store, user);
        // Written whole or not at all: a full disk leaves the former file.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) || !out.commit())
            failure = out.errorString();
    } catch (const history::HistoryError& error) {
        failure = Explain(error.What());
    }
    if (failure.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Статистика"),
                    QStringLiteral("Не удалось сохранить файл %1: %2").arg(file, failure), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SaveFailure"));
    box.exec();
}
