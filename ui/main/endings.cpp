#include "ui/main/endings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QThread>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::array EndingSignalNumbers{SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t signalPipe = -1;

// Async-signal-safe: one byte into the pipe, errno as it was.
void WriteSignal(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    if (signalPipe >= 0) {
        const ssize_t written = ::write(signalPipe, &byte, 1);
        static_cast<void>(written);  // a full pipe already holds a signal
    }
    errno = saved;
}

}  // namespace

EndingSignals::EndingSignals(std::function<void(int)> onSignal) : onSignal(std::move(onSignal))
{
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("stukotei: no pipe for the ending signals");
        return;
    }
    signalPipe = fds[1];
    notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &EndingSignals::Read);
    struct sigaction action {};
    action.sa_handler = &WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : EndingSignalNumbers) {
        // One ignored from the start stays so (nohup, a job of a script).
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
        handled.push_back(signal);
    }
}

EndingSignals::~EndingSignals()
{
    for (const int signal : handled)
        std::signal(signal, SIG_DFL);
    signalPipe = -1;
    for (const int fd : fds)
        if (fd >= 0)
            ::close(fd);
}

void EndingSignals::Read()
{
    unsigned char byte = 0;
    while (::read(fds[0], &byte, 1) == 1) {
        received = true;
        onSignal(byte);
    }
}

namespace {

std::function<void()> keepOnLostDisplay;
QtMessageHandler beforeLostDisplay = nullptr;

void WatchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    beforeLostDisplay(type, context, text);
    // Qt's xcb plugin words it so both where it finds the connection broken
    // and in Xlib's handler of a fatal I/O error.
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("The X11 connection broke")))
        return;
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return;  // the GUI thread finds it too, and the training is its
    if (auto keep = std::exchange(keepOnLostDisplay, nullptr))
        keep();
    std::_Exit(1);
}

}  // namespace

void KeepOnLostDisplay(std::function<void()> keep)
{
    keepOnLostDisplay = std::move(keep);
    beforeLostDisplay = qInstallMessageHandler(&WatchForLostDisplay);
}
