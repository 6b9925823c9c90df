#include "ui/shell/window_group.h"

#include "ui/shell/desktop_window.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace {

bool IsMinimised(const QWidget* window) { return window->windowState() & Qt::WindowMinimized; }

}  // namespace

WindowGroup::WindowGroup(QWidget* mainWindow, QWidget* strip) : main(mainWindow), strip(strip)
{
    settle.setSingleShot(true);
    settle.setInterval(250);
    connect(&settle, &QTimer::timeout, this, &WindowGroup::KeepClearOfStrip);
    qApp->installEventFilter(this);
    // Window managers raise what is clicked, the strip too; also while a
    // dialog is open, when Qt does not deliver the click.
    if (strip)
        OnButtonPress(strip, this, [this] { StripPressed(); });
}

WindowGroup::~WindowGroup() { qApp->removeEventFilter(this); }

bool WindowGroup::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isWindow() || !main)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (widget == main)
            MainStateChanged();
        else if (widget->isModal() && IsMinimised(widget))
            ModalMinimised(widget);
        break;
    case QEvent::Hide:
        if (widget != main && widget->isModal() && !event->spontaneous())
            DialogClosed();
        break;
    case QEvent::Move:
        // Only the window manager's moves: the user dragging the window.
        if (widget == main && event->spontaneous())
            settle.start();
        break;
    case QEvent::WindowActivate:
        if (widget == main)
            StackStripUnderMain();
        break;
    default: break;
    }
    return false;
}

void WindowGroup::MainStateChanged()
{
    if (IsMinimised(main)) {
        if (strip)
            strip->hide();
        return;
    }
    if (strip && !strip->isVisible() && main->isVisible()) {
        strip->show();
        StackStripUnderMain();
    }
    // The dialog that went down with the main window comes back with it,
    // and keeps the keys.
    if (QWidget* modal = minimisedModal.data(); modal && modal->isVisible()) {
        minimisedModal.clear();
        modal->showNormal();
        modal->raise();
        modal->activateWindow();
    }
}

// The strip is no dialog of the main window that a window manager would
// keep above it, so the program stacks the two itself: whenever the main
// window comes to the front, the strip comes with it, just below.
void WindowGroup::StackStripUnderMain()
{
    if (!main || !strip || !strip->isVisible() || !main->isVisible() || IsMinimised(main))
        return;
    strip->raise();
    main->raise();
}

// A click on the strip brings the program to the front with the main window
// over the strip, and the open dialog over both, keeping the keys.
void WindowGroup::StripPressed()
{
    if (!main || !main->isVisible() || IsMinimised(main))
        return;
    main->raise();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
    } else {
        main->activateWindow();
    }
}

// A minimised modal dialog would leave a main window that ignores every key
// and click with nothing in sight: the whole program goes down with it
// instead, and comes back together.
void WindowGroup::ModalMinimised(QWidget* modal)
{
    minimisedModal = modal;
    if (!IsMinimised(main))
        main->showMinimized();
    else
        MainStateChanged();
}

// Window managers differ in where the focus goes when a dialog closes; the
// training must get the keys back.
void WindowGroup::DialogClosed()
{
    QTimer::singleShot(0, this, [this] {
        if (main && main->isVisible() && !IsMinimised(main) && !QApplication::activeModalWidget()
            && !QApplication::activePopupWidget())
            main->activateWindow();
    });
}

// Dragged down over the strip, the main window goes back just above it, as
// long as it fits there.
void WindowGroup::KeepClearOfStrip()
{
    if (!main || !strip || !strip->isVisible() || IsMinimised(main) || (main->windowState() & Qt::WindowMaximized))
        return;
    const QRect frame = main->frameGeometry();
    const QRect dock = strip->geometry();
    if (!frame.intersects(dock))
        return;
    const QScreen* screen = main->screen();
    const int top = dock.top() - frame.height();
    if (!screen || top < screen->availableGeometry().top())
        return;
    main->move(frame.x(), top);
}
