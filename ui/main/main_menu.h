// The main window's menu bar, and the ticks of "Настройка" as the training
// session reads them. The designed names of the items stay.
#pragma once

#include "core/session/training_session.h"

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QObject;

class MainMenu {
public:
    QAction* N3 = nullptr;   // "Начать тренировку"
    QAction* N5 = nullptr;   // "Уровень...": the level dialog
    QAction* N1 = nullptr;   // "Настройка", the submenu of options:
    QAction* N6 = nullptr;   //   "Исправление ошибок": a wrong key leaves a marker to erase
    QAction* N12 = nullptr;  //   "Часто употребляемые последовательности букв"
    QAction* N7 = nullptr;   //   "Сменить пользователя"
    QAction* N8 = nullptr;   //   "Отбражать толкю текущуюю букву": one big letter instead of the line
    QAction* N9 = nullptr;   //   "Звук"
    QAction* RussianLayoutOption = nullptr;  // "ЙЦУКЕН на любой раскладке"
    QAction* WeakLettersOption = nullptr;    // "Упражнения на трудные буквы"
    QAction* WholeKeyboardMenu = nullptr;    // "Вся клавиатура", the submenu of:
    QAction* YoOption = nullptr;             //   "Буква ё"
    QAction* CapitalsOption = nullptr;       //   "Заглавные буквы"
    QAction* DigitsOption = nullptr;         //   "Цифры"
    QAction* MarksOption = nullptr;          //   "Знаки препинания"
    QAction* OtherHandShiftOption = nullptr; //   "Shift другой рукой"
    QAction* WordsOption = nullptr;          // "Слова": the mixed lines of real words
    QAction* DailyGoalCommand = nullptr;     // "Цель на день…": minutes a day for the current user, after "Слова"
    QAction* N4 = nullptr;   // "Рекорды"
    QAction* StatisticsCommand = nullptr;  // "Статистика", after "Рекорды"
    QMenu* TextsMenu = nullptr;            // "Тексты", after "Статистика":
    QAction* OpenTextCommand = nullptr;    //   "Открыть текст…"
    QAction* PasteTextCommand = nullptr;   //   "Вставить текст"
    QAction* TextsListEnd = nullptr;       //   the texts opened before stand above this separator
    QAction* YoAsYeOption = nullptr;       //   "Ё можно печатать как Е"
    QAction* SpeedTestCommand = nullptr;   //   "Проверка скорости…", last
    QAction* N10 = nullptr;  // "Справка", the submenu holding
    QAction* N11 = nullptr;  //   "О программе..."
    QAction* N2 = nullptr;   // "Выход"

    // Fills the window's menu bar in the designed order; F10 opens it.
    void CreateMenu(QMainWindow* window);

    // The options the session reads, as ticked now.
    SessionOptions TickedOptions() const;
    // `changed` with the options as ticked, each time a tick changes; when it
    // throws AppError (Words.txt could not be read), "Слова" does not stay
    // ticked. Called while `context` lives.
    void WhenTicksChange(QObject* context, std::function<void(const SessionOptions&)> changed);
    // The big current letter instead of the line.
    bool SingleLetter() const;
};
