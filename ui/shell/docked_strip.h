// A docked strip is no task and never takes the focus. Before every mapping it
// tells the window manager that it takes no part in the focus (no
// WM_TAKE_FOCUS: some window managers would otherwise try to activate it, and
// mark it demanding attention when they may not) and is to be left out of
// task bars and pagers; it asks again whenever a window manager drops that,
// or marks it maximised or demanding attention. The window is a plain
// Qt::Window: window managers keep a utility window, and a Qt::Tool, which Qt
// makes transient for the program, above the main window. Off X it does
// nothing.
#pragma once

class QWidget;

void PrepareDockedStrip(QWidget* window);
