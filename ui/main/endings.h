// The ordinary ends of a desktop program besides its window being closed:
// SIGTERM (logging out, shutting down), SIGHUP (its terminal gone), SIGINT
// (Ctrl+C in the terminal it was started from), and the X display going
// away. Each must keep the training in progress as closing the window does.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QSocketNotifier;

// While it lives, SIGTERM, SIGHUP and SIGINT call `onSignal` on the thread
// that made it, between events: the handler only writes the signal's number
// into a pipe that the event loop watches. A second signal of the same kind
// acts as it would without the trainer (it ends the program at once); one
// ignored when the trainer started stays ignored. One at a time.
class EndingSignals : public QObject {
public:
    explicit EndingSignals(std::function<void(int signal)> onSignal);
    ~EndingSignals() override;
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Whether a signal has come (a loop started after it would run on).
    bool Received() const { return received; }

private:
    void Read();

    std::function<void(int)> onSignal;
    std::vector<int> handled;
    int fds[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
    bool received = false;
};

// Once the X connection breaks, Qt says so and ends the process with exit(1)
// from within the event loop. From then on `keep` is called first, on the
// GUI thread (it must make no call to Qt's windows or X), and the process
// ends with status 1 without the static destructors, which would run while
// the sound and history threads still work.
void KeepOnLostDisplay(std::function<void()> keep);
