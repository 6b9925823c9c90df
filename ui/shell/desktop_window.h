// What the trainer tells the X window manager about its windows, beyond what
// Qt's window flags can say. Without X (offscreen, tests) these do nothing.
#pragma once

#include <QMargins>
#include <optional>

class QIcon;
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

// A docked strip is no task: it asks to be left out of task bars and pagers
// before it is mapped, and asks again whenever a window manager drops that,
// or marks it maximised or demanding attention.
void KeepOutOfTaskBars(QWidget* window);

// Whether the window is on an X display, where the functions above act.
bool OnX11();
