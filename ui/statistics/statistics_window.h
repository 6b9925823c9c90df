// "Статистика": one user's progress from History.db, modal like the records
// window. Built into a module of its own that the trainer loads only when the
// window is first opened, so that the chart library costs nothing before.
#pragma once

#include "core/history/chart_points.h"
#include "core/history/history_store.h"
#include "core/text/text.h"
#include "ui/statistics/statistics_reader.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class KeyHeatMap;
class QChartView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;
class TForm4;

class TPracticeCalendar;
class QTabWidget;

class TStatisticsWindow : public QDialog {
    Q_OBJECT
public:
    using Period = history::ChartPeriod;

    // Starts reading the history in the background and says so; the window
    // then shows it or says in one sentence why it cannot. `now` is the
    // instant the periods count back from.
    TStatisticsWindow(const TForm4& keyboard, const std::string& historyPath, const Text& user,
                      std::int64_t nowUnix, QWidget* parent = nullptr, StatisticsWrites writes = {});
    ~TStatisticsWindow() override;

    // The save dialog's answer (empty: cancelled); unset, the real dialog.
    using SavePrompt = std::function<QString(QWidget* parent, const QString& suggested)>;
    void SetSavePrompt(SavePrompt prompt) { savePrompt = std::move(prompt); }

    void ShowPeriod(Period period);
    // "Сохранить как CSV…": the user's trainings to a file the user picks.
    void SaveCsv();

    // Fits the window into `area` of the screen, its frame `frame` around it:
    // in the middle, the chart and the keyboard drawn smaller where the area
    // is too low for them. Showing the window fits it above the keyboard strip.
    void FitInto(const QRect& area, const QMargins& frame);

    // The sentence shown instead of the statistics, or "" when they are shown.
    QString Message() const;
    // Until the history has been read.
    bool Reading() const { return reading; }
    // Until the check of the file's pages has answered too, which the
    // statistics do not wait for: a damaged file's sentence then takes
    // their place.
    bool CheckingPages() const { return checkingPages; }
    static QString ReadingMessage();
    // The sentence for a history that cannot be read.
    static QString Explain(history::HistoryError::Problem problem);

    QLabel* UserCaption = nullptr;  // whose statistics these are
    QLabel* MessageLabel = nullptr;  // the sentence shown instead of the statistics
    // What keeps trainings from the file: waiting ones, a file that may only
    // be read, a full disk; hidden when nothing does.
    QLabel* FileNote = nullptr;
    // All trainings or those of one mode; shown where the user has trained
    // in more than one.
    QComboBox* ModeBox = nullptr;
    QComboBox* PeriodBox = nullptr;
    QPushButton* SaveButton = nullptr;
    QChartView* Chart = nullptr;
    QLabel* ChartMessage = nullptr;
    KeyHeatMap* Keys = nullptr;
    QLabel* KeyLegend = nullptr;
    QListWidget* ConfusionList = nullptr;
    QLabel* TotalsLabel = nullptr;
    TPracticeCalendar* Calendar = nullptr;  // the year of practice days, in its window
    QPushButton* CalendarButton = nullptr;  // "Календарь…" opens it
    QLabel* WeakLettersLabel = nullptr;  // what "Упражнения на трудные буквы" drills

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();
    void Show(StatisticsData read);
    void Present();
    void PagesChecked(std::optional<history::HistoryError> damage);
    void StartReader(StatisticsWrites asked);
    // `statisticsToCome`: the window keeps the statistics' size meanwhile.
    void ShowMessage(const QString& sentence, bool statisticsToCome = false);
    void PlaceAboveStrip();
    void ShowFileNote();
    void ShowMode();
    void KeepTextsWhole();

    const TForm4& keyboard;
    std::string path;
    Text user;
    std::int64_t nowUnix;
    StatisticsWrites writes;
    std::unique_ptr<StatisticsReader> reader;
    bool reading = false;
    bool checkingPages = false;
    bool lowChart = false;  // drawn low, for a low screen
    StatisticsData data;
    std::vector<history::TrainingPoint> shownTrainings;  // of the mode chosen, oldest first
    QStackedWidget* pages = nullptr;
    QStackedWidget* chartPages = nullptr;
    SavePrompt savePrompt;
};
