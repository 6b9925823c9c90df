#include "ui/main/application.h"

#include "core/text/app_error.h"
#include "ui/keyboard/keyboard_window.h"
#include "ui/main/command_line.h"
#include "ui/main/endings.h"
#include "ui/main/main_window.h"
#include "ui/records/records_window.h"
#include "ui/select_level/select_level_dialog.h"
#include "ui/shell/error_box.h"
#include "platform/sound/sound.h"
#include "ui/shell/trainer_style.h"
#include "ui/shell/window_group.h"
#include "ui/shell/x_window.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The trainer's icon in the sizes task bars and window lists show; built
// into the program, so every window has it wherever the program runs from.
// Outside any namespace: so must the resources be named.
static QIcon TrainerIcon()
{
    // The resources of a static library are linked in only when named.
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (const char* size : {"16", "24", "32", "48", "64"})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
    return icon;
}

namespace {

// Shows the failure being handled in the error box; called from a catch.
void ShowCaughtFailure()
{
    try {
        throw;
    } catch (const AppError& error) {
        ShowException(error.Message());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "stukotei: unexpected failure: %s\n", error.what());
        ShowException({});
    } catch (...) {
        ShowException({});
    }
}

}  // namespace

bool NotifyShowingFailures(QObject* receiver, QEvent* event)
{
    try {
        return qApp->QApplication::notify(receiver, event);
    } catch (...) {
        ShowCaughtFailure();
    }
    return false;
}

namespace {

// No failure may leave an event handler: it is shown in the error box and
// the program goes on with the next event.
class TApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override { return NotifyShowingFailures(receiver, event); }
};

// Loading the audio library takes milliseconds, and the end-of-training
// picture some more: done once the name dialog is on the screen, while the
// user types, rather than before it or at the first key; and the history's
// check begins then, in the background. Under X the dialog
// is on the screen once the server exposes its window, which it does when
// the window manager has mapped the frame; Qt's first paint may come before,
// while the window manager still works on the window, and work done then
// only competes with the windows' drawing for the processors.
class PrepareWhileTheNameIsTyped : public QObject, public QAbstractNativeEventFilter {
public:
    PrepareWhileTheNameIsTyped() : onX(XConnection() != nullptr)
    {
        qApp->installEventFilter(this);
        if (onX)
            qApp->installNativeEventFilter(this);
        // Should the window manager never show it, the work waits no longer.
        fallback.setSingleShot(true);
        fallback.setInterval(FallbackMs);
        connect(&fallback, &QTimer::timeout, this, &PrepareWhileTheNameIsTyped::Prepare);
    }
    ~PrepareWhileTheNameIsTyped() override { StopWatching(); }
    PrepareWhileTheNameIsTyped(const PrepareWhileTheNameIsTyped&) = delete;
    PrepareWhileTheNameIsTyped& operator=(const PrepareWhileTheNameIsTyped&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_EXPOSE)
            return false;
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->internalWinId() == reinterpret_cast<const xcb_expose_event_t*>(event)->window)
            exposedByServer = true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        if (event->type() == QEvent::Paint && watched == modal && !fallback.isActive())
            fallback.start();
        // Off X at the first paint; on X at the expose Qt makes of the
        // server's, which it paints and sends before the work begins.
        const bool shown = onX ? event->type() == QEvent::Expose && exposedByServer
                                     && watched == static_cast<QObject*>(modal->windowHandle())
                               : event->type() == QEvent::Paint && watched == modal;
        if (shown)
            QTimer::singleShot(0, this, &PrepareWhileTheNameIsTyped::Prepare);
        return false;
    }

private:
    static constexpr int FallbackMs = 1000;

    void Prepare()
    {
        if (prepared)
            return;
        prepared = true;
        StopWatching();
        Sound::Instance();
        if (Form1) {
            Form1->PrepareTrainingOverPicture();
            Form1->CheckHistoryAhead();
        }
    }

    void StopWatching()
    {
        fallback.stop();
        qApp->removeEventFilter(this);
        if (onX)
            qApp->removeNativeEventFilter(this);
    }

    const bool onX;
    bool exposedByServer = false;
    bool prepared = false;
    QTimer fallback;
};

// Without its display Qt aborts with a page about platform plugins. A user
// without X (an ssh session, a wrong DISPLAY) gets one line and status 1
// instead. Qt's platform messages are held back while the application is
// made and given out as they came once it stands.
class DisplayFailureReport {
public:
    DisplayFailureReport() { previous = qInstallMessageHandler(&Handle); }
    ~DisplayFailureReport()
    {
        qInstallMessageHandler(previous);
        GiveOutHeld();
    }
    DisplayFailureReport(const DisplayFailureReport&) = delete;
    DisplayFailureReport& operator=(const DisplayFailureReport&) = delete;

private:
    struct Held {
        QtMsgType type;
        std::string category;
        QString text;
    };

    static void GiveOutHeld()
    {
        for (const Held& message : held) {
            const QMessageLogContext context(nullptr, 0, nullptr, message.category.c_str());
            previous(message.type, context, message.text);
        }
        held.clear();
    }

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        static const QString noDisplay = QStringLiteral("could not connect to display");
        const char* category = context.category ? context.category : "";
        if (type == QtFatalMsg && unreachableDisplay) {
            const QByteArray display = unreachableDisplay->toLocal8Bit();
            if (display.isEmpty())
                std::fprintf(stderr, "stukotei: cannot connect to the X display: DISPLAY is not set\n");
            else
                std::fprintf(stderr, "stukotei: cannot connect to the X display \"%s\"\n", display.constData());
            std::_Exit(1);
        }
        if (type != QtFatalMsg && std::strncmp(category, "qt.qpa", 6) == 0) {
            if (std::strcmp(category, "qt.qpa.xcb") == 0 && text.startsWith(noDisplay))
                unreachableDisplay = text.mid(noDisplay.size()).trimmed();
            held.push_back({type, category, text});
            return;
        }
        if (type == QtFatalMsg)
            GiveOutHeld();
        previous(type, context, text);
    }

    static inline QtMessageHandler previous = nullptr;
    static inline std::optional<QString> unreachableDisplay;
    static inline std::vector<Held> held;
};

// Picks the platform before Qt does (see ChoosePlatform); false when the
// trainer cannot run on the one at hand.
bool SettlePlatform(int argc, char* argv[])
{
    const std::optional<int> option = PlatformArgumentIndex(argc, argv);
    const PlatformChoice choice = ChoosePlatform({
        .environment = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString(),
        .argument = option ? std::optional<std::string>(argv[*option]) : std::nullopt,
        .display = !qEnvironmentVariableIsEmpty("DISPLAY"),
        .waylandDisplay = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"),
        .sessionType = qEnvironmentVariable("XDG_SESSION_TYPE").toStdString(),
    });
    if (!choice.note.empty())
        std::fprintf(stderr, "%s\n", choice.note.c_str());
    if (choice.kind == PlatformChoice::Kind::NeedsX)
        return false;
    if (choice.kind == PlatformChoice::Kind::X) {
        static char xcb[] = "xcb";
        qputenv("QT_QPA_PLATFORM", xcb);
        if (option)
            argv[*option] = xcb;
    }
    return true;
}

// A signal ends the trainer as closing its window does: the dialog open is
// cancelled, the main window closed (which keeps the training in progress),
// and every event loop left, also those of dialogs still to come.
void LeaveOnSignal()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal())
            window->close();
    if (Form1)
        Form1->close();
    QCoreApplication::exit(0);
}

}  // namespace

int RunTrainer(int argc, char* argv[])
{
    // One heap for the few threads (X's events, the sounds, the history's
    // writer): an arena of each thread's own kept some 100 KiB resident
    // for the little it allocates, and none of them allocates on a key.
    mallopt(M_ARENA_MAX, 1);
    // Large buffers (the pictures made once at start, a file read whole) are
    // mapped on their own and handed back when freed, rather than left
    // resident in the heap: glibc would raise this threshold after the first
    // such buffer was freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (!SettlePlatform(argc, argv))
        return 1;
    // The dialogs make their X windows early, for the hints they give the
    // window manager; Qt would then make every control of the main window
    // they belong to an X window of its own, painted before the name dialog
    // and flushed one by one at every key.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    auto app = [&] {
        DisplayFailureReport noDisplay;
        return std::make_unique<TApplication>(argc, argv);
    }();
    // Qt has taken its own options out; the trainer takes none.
    if (const std::optional<std::string> leftover =
            LeftoverArgumentsMessage(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fprintf(stderr, "%s\n", leftover->c_str());
        return 2;
    }
    EndingSignals endings([](int) { LeaveOnSignal(); });
    KeepOnLostDisplay([] {
        if (Form1) {
            Form1->KeepTrainingInProgress();
            Form1->FlushHistory(history::HistoryWriter::ExitWait);
        }
    });
    QApplication::setStyle(new TrainerStyle);
    QApplication::setApplicationName(QStringLiteral("stukotei"));
    // Ties the windows to the installed desktop entry (name and icon in the task bar).
    QApplication::setDesktopFileName(QStringLiteral("io.github.stukotei"));
    QApplication::setWindowIcon(TrainerIcon());

    // Qt's own buttons (OK, Cancel in the dialogs) in Russian.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    try {
        Form1 = new TForm1;
        // Owned by the main window, so that window managers keep them over it
        // and hand it the focus back when they close.
        Form2 = new TForm2(Form1);
        Form3 = new TForm3(Form1);
        Form4 = new TForm4;
        Form4->show();
        WindowGroup windows(Form1, Form4);
        PrepareWhileTheNameIsTyped prepare;
        Form1->show();
        // The name dialog of the start runs its own loop; a signal that ended
        // it leaves nothing to run.
        if (!endings.Received())
            QApplication::exec();
    } catch (...) {
        ShowCaughtFailure();
    }

    delete std::exchange(Form4, nullptr);
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
    return 0;
}
