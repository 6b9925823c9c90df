#pragma once

class QEvent;
class QObject;

// Starts the trainer: creates the four windows in their order, runs the
// message loop until the main window closes (or SIGTERM, SIGHUP or SIGINT
// close it), and returns the exit code: 0, also after a failure at start-up;
// 1 without an X display; 2 for an argument that is not Qt's.
int RunTrainer(int argc, char* argv[]);

// Delivers one event through QApplication::notify as the trainer does: a
// failure that leaves a handler is shown in the error box, the event counts
// as not handled and the program goes on.
bool NotifyShowingFailures(QObject* receiver, QEvent* event);
