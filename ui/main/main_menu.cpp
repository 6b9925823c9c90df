/*
 * Builds the menu bar and turns its ticks into the options of the training session. CreateMenu has
 * to run first, since the other methods read the actions it makes. The ticks themselves are the
 * only store: TickedOptions collects them afresh at each call, and WhenTicksChange hands that
 * whole set to its callback whenever one of the listened ticks toggles.
 */
#include "ui/main/main_menu.h"

#include "core/text/app_error.h"
#include "ui/shell/keyboard_menu.h"
#include "ui/shell/trainer_style.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

void MainMenu::CreateMenu(QMainWindow* window)
{
    auto* style = new TrainerStyle;
    // QWidget::setStyle does not take ownership of the style, so the window is made its parent and
    // deletes it.
    style->setParent(window);
    window->menuBar()->setStyle(style);

    // Each action belongs to the window, so the pointers held here are valid only while the window
    // lives.
    const auto command = [window](const char* name, const QString& caption) {
        auto* action = new QAction(caption, window);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // Sets the starting tick before anything is connected, so building the menu reports no change.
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
    YoOption = option("YoOption", QStringLiteral("Буква ё"), false);
    CapitalsOption = option("CapitalsOption", QStringLiteral("Заглавные буквы"), false);
    DigitsOption = option("DigitsOption", QStringLiteral("Цифры"), false);
    MarksOption = option("MarksOption", QStringLiteral("Знаки препинания"), false);
    OtherHandShiftOption = option("OtherHandShiftOption", QStringLiteral("Shift другой рукой"), false);
    WordsOption = option("WordsOption", QStringLiteral("Слова"), false);
    N4 = command("N4", QStringLiteral("Рекорды"));
    DailyGoalCommand = command("DailyGoalCommand", QStringLiteral("Цель на день…"));
    StatisticsCommand = command("StatisticsCommand", QStringLiteral("Статистика"));
    SpeedTestCommand = command("SpeedTestCommand", QStringLiteral("Проверка скорости…"));
    OpenTextCommand = command("OpenTextCommand", QStringLiteral("Открыть текст…"));
    PasteTextCommand = command("PasteTextCommand", QStringLiteral("Вставить текст"));
    YoAsYeOption = option("YoAsYeOption", QStringLiteral("Ё можно печатать как Е"), true);
    N11 = command("N11", QStringLiteral("О программе..."));
    N2 = command("N2", QStringLiteral("Выход"));

    QMenuBar* bar = window->menuBar();
    bar->addAction(N3);
    bar->addAction(N5);
    QMenu* settings = bar->addMenu(QStringLiteral("Настройка"));
    settings->addActions({N6, N12, N7, N8, N9, RussianLayoutOption, WeakLettersOption});
    QMenu* wholeKeyboard = settings->addMenu(QStringLiteral("Вся клавиатура"));
    wholeKeyboard->addActions({YoOption, CapitalsOption, DigitsOption, MarksOption, OtherHandShiftOption});
    // A submenu is reached through its menuAction, which is what gets the object name here.
    WholeKeyboardMenu = wholeKeyboard->menuAction();
    WholeKeyboardMenu->setObjectName(QStringLiteral("WholeKeyboardMenu"));
    // "Цель на день…" after the "Слова" option.
    settings->addActions({WordsOption, DailyGoalCommand});
    N1 = settings->menuAction();
    N1->setObjectName(QStringLiteral("N1"));
    bar->addAction(N4);
    bar->addAction(StatisticsCommand);
    TextsMenu = bar->addMenu(QStringLiteral("Тексты"));
    TextsMenu->menuAction()->setObjectName(QStringLiteral("TextsMenu"));
    TextsMenu->addActions({OpenTextCommand, PasteTextCommand});
    TextsMenu->addSeparator();
    // Two separators stand side by side while no text is listed between them; QMenu by default
    // shows neighbouring separators as one.
    TextsListEnd = TextsMenu->addSeparator();
    TextsMenu->addAction(YoAsYeOption);
    TextsMenu->addSeparator();
    TextsMenu->addAction(SpeedTestCommand);
    QMenu* help = bar->addMenu(QStringLiteral("Справка"));
    help->addAction(N11);
    N10 = help->menuAction();
    N10->setObjectName(QStringLiteral("N10"));
    bar->addAction(N2);
    OpenMenuWithF10(bar);
}

// Reads each tick as it is now. The tick of N8 is not among the options; SingleLetter reads it
// instead.
SessionOptions MainMenu::TickedOptions() const
{
    SessionOptions options;
    options.errorCorrection = N6->isChecked();
    options.sound = N9->isChecked();
    options.russianLayout = RussianLayoutOption->isChecked();
    options.material.frequentSequences = N12->isChecked();
    options.material.weakLetters = WeakLettersOption->isChecked();
    // Filled by position, so the order must match the members of wholeKeyboard: ё, capitals,
    // digits, marks.
    options.material.wholeKeyboard = {YoOption->isChecked(), CapitalsOption->isChecked(), DigitsOption->isChecked(),
                                      MarksOption->isChecked()};
    options.otherHandShift = OtherHandShiftOption->isChecked();
    options.material.words = WordsOption->isChecked();
    options.yoAsYe = YoAsYeOption->isChecked();
    return options;
}

// Each connection holds its own copy of the callback and a pointer to this menu, so the menu must
// outlive the context or the connections. The toggled signal comes after the tick has changed, so
// the options handed over already include it. It also comes when code sets a tick, not only on a
// click.
void MainMenu::WhenTicksChange(QObject* context, std::function<void(const SessionOptions&)> changed)
{
    const auto tickChanged = [this, changed = std::move(changed)] {
        try {
            changed(TickedOptions());
        } catch (const AppError&) {
            // Without the blocker, unticking would emit toggled and call the callback again from
            // inside its own failure. The error is then thrown on to whoever set off the toggle;
            // exceptions of other types leave the tick alone.
            const QSignalBlocker blocker(WordsOption);
            WordsOption->setChecked(false);
            throw;
        }
    };
    // N8 is left out, as it changes no session option.
    for (QAction* option : {N6, N9, N12, RussianLayoutOption, WeakLettersOption, YoOption, CapitalsOption,
                            DigitsOption, MarksOption, OtherHandShiftOption, WordsOption, YoAsYeOption})
        QObject::connect(option, &QAction::toggled, context, tickChanged);
}

bool MainMenu::SingleLetter() const { return N8->isChecked(); }
