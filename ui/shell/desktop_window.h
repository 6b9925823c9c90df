// What the trainer tells the X window manager about its windows, beyond what
// Qt's window flags can say. Without X (offscreen, tests) these do nothing.
#pragma once

#include <QMargins>
#include <functional>
#include <optional>

class QIcon;
class QObject;
class QWidget;

// The frame the window manager has put around a window, as it tells it
// (_NET_FRAME_EXTENTS): the visible frame, without invisible resize borders.
std::optional<QMargins> FrameExtents(const QWidget* window);

// The trainer's icon in the sizes task bars and window lists show; built
// into the program, so every window has it wherever the program runs from.
QIcon TrainerIcon();

// The buttons and functions a fixed dialog offers the window manager: moving,
// and closing where `closable`; never minimising, maximising or resizing.
// Qt offers every function when a window asks for no close box, so the hints
// are written here. Call before the window is first shown.
void OfferOnlyMoveAndClose(QWidget* window, bool closable);

// A docked strip is no task and never takes the focus. Before every mapping it
// tells the window manager that it takes no part in the focus (no
// WM_TAKE_FOCUS: some window managers would otherwise try to activate it, and
// mark it demanding attention when they may not) and is to be left out of
// task bars and pagers; it asks again whenever a window manager drops that,
// or marks it maximised or demanding attention. The window is a plain
// Qt::Window: window managers keep a utility window, and a Qt::Tool, which Qt
// makes transient for the program, above the main window.
void PrepareDockedStrip(QWidget* window);

// Calls `pressed` (through the event loop) whenever a mouse button goes down
// on `window`, also while a modal dialog keeps Qt from delivering the click
// to it, for as long as `context` lives.
void OnButtonPress(QWidget* window, QObject* context, std::function<void()> pressed);

// Whether the window is on an X display, where the functions above act.
bool OnX11();
