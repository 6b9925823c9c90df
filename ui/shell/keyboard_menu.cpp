#include "ui/shell/keyboard_menu.h"

#include "ui/shell/trainer_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QShortcut>

namespace {

void OpenFromKeyboard(QMenuBar* bar)
{
    if (!bar->isVisible() || bar->actions().isEmpty())
        return;
    // Qt's menu bar enters its keyboard mode, which remembers the focus and
    // gives it back when the menu closes, on an Alt pressed and released by
    // itself; that is played to it here, while the style lets it listen.
    bar->setProperty(KeyboardMenuProperty, KeyboardMenuOpening);
    QWidget* window = bar->window();
    // The focus the menu gives back when it closes is the one it finds.
    if (window->focusWidget() == bar)
        window->setFocus(Qt::MenuBarFocusReason);
    // As the platform reports them: the state before the key, which for the
    // Alt key itself Qt turns around.
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QApplication::sendEvent(window, &release);
    bar->setProperty(KeyboardMenuProperty, KeyboardMenuOpen);
}

}  // namespace

void OpenMenuWithF10(QMenuBar* bar)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    QObject::connect(f10, &QShortcut::activated, bar, [bar] { OpenFromKeyboard(bar); });
    // A command chosen from the menu may open a dialog before the menu has
    // handed the focus back; when the dialog closes, Qt puts the focus back
    // on the menu bar, where the training's keys would be lost.
    QObject::connect(
        bar, &QMenuBar::triggered, bar,
        [bar] {
            QWidget* window = bar->window();
            if (window->focusWidget() == bar) {
                bar->setActiveAction(nullptr);
                window->setFocus(Qt::MenuBarFocusReason);
            }
        },
        Qt::QueuedConnection);
}
