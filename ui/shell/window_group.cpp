#include "ui/shell/window_group.h"

#include "ui/shell/x_window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/xinput.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <optional>
#include <utility>

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>

namespace {

bool IsMinimised(const QWidget* window) { return window->windowState() & Qt::WindowMinimized; }

// Qt takes the mouse through the X Input extension (version 2) where the
// server has it, else through the core events; both are watched.
class PressWatcher : public QObject, public QAbstractNativeEventFilter {
public:
    PressWatcher(xcb_connection_t* c, QWidget* window, QObject* context, std::function<void()> pressed)
        : QObject(context), window(window), pressed(std::move(pressed))
    {
        // Asked now, read at the first event of an extension: the start does
        // not wait for the answer.
        constexpr char name[] = "XInputExtension";
        inputExtensionAsked = xcb_query_extension(c, sizeof name - 1, name);
        xcb_flush(c);
        qGuiApp->installNativeEventFilter(this);
    }
    ~PressWatcher() override
    {
        qGuiApp->removeNativeEventFilter(this);
        if (xcb_connection_t* c = XConnection(); c && inputExtensionAsked)
            xcb_discard_reply(c, inputExtensionAsked->sequence);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !window || !window->testAttribute(Qt::WA_WState_Created))
            return false;
        // One click may come once for each device it went through.
        if (!queued && PressedOn(static_cast<const xcb_generic_event_t*>(message)) == window->winId()) {
            queued = true;
            QTimer::singleShot(0, this, [this] {
                queued = false;
                pressed();
            });
        }
        return false;
    }

private:
    // The window a button went down on, or none.
    xcb_window_t PressedOn(const xcb_generic_event_t* event)
    {
        const int type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS)
            return reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
        if (type != XCB_GE_GENERIC || InputExtension() < 0)
            return XCB_WINDOW_NONE;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != inputExtension || generic->event_type != XCB_INPUT_BUTTON_PRESS)
            return XCB_WINDOW_NONE;
        return reinterpret_cast<const xcb_input_button_press_event_t*>(event)->event;
    }

    // The major opcode of the X Input extension, or -1 without it.
    int InputExtension()
    {
        if (inputExtensionAsked) {
            xcb_connection_t* c = XConnection();
            xcb_query_extension_reply_t* reply =
                c ? xcb_query_extension_reply(c, *std::exchange(inputExtensionAsked, std::nullopt), nullptr) : nullptr;
            if (reply && reply->present)
                inputExtension = reply->major_opcode;
            std::free(reply);
        }
        return inputExtension;
    }

    QPointer<QWidget> window;
    std::function<void()> pressed;
    std::optional<xcb_query_extension_cookie_t> inputExtensionAsked;
    int inputExtension = -1;
    bool queued = false;
};

// Without X (offscreen) the clicks Qt delivers are all there are.
class PressFilter : public QObject {
public:
    PressFilter(QWidget* window, QObject* context, std::function<void()> pressed)
        : QObject(context), pressed(std::move(pressed))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            QTimer::singleShot(0, this, pressed);
        return false;
    }

private:
    std::function<void()> pressed;
};

// Calls `pressed` (through the event loop) whenever a mouse button goes down
// on `window`, also while a modal dialog keeps Qt from delivering the click
// to it, for as long as `context` lives.
void OnButtonPress(QWidget* window, QObject* context, std::function<void()> pressed)
{
    if (xcb_connection_t* c = XConnection())
        new PressWatcher(c, window, context, std::move(pressed));
    else
        new PressFilter(window, context, std::move(pressed));
}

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
        else if (widget->isModal() && IsMinimised(widget) && !widget->property(HiddenWithProgramProperty).toBool())
            widget->property(NeverMinimisedProperty).toBool() ? BringBack(widget) : ModalMinimised(widget);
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
    // Window managers minimise a dialog's main window with it (openbox
    // iconifies the whole family): a dialog that is never minimised keeps
    // them both up.
    QWidget* modal = QApplication::activeModalWidget();
    if (IsMinimised(main) && modal && modal->property(NeverMinimisedProperty).toBool()) {
        BringBack(modal);
        return;
    }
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

void WindowGroup::BringBack(QWidget* modal)
{
    QPointer<QWidget> dialog = modal;
    // After the window manager's own handling of the minimising.
    QTimer::singleShot(0, this, [this, dialog] {
        if (main && IsMinimised(main))
            main->showNormal();
        if (!dialog || !dialog->isVisible())
            return;
        if (IsMinimised(dialog))
            dialog->showNormal();
        dialog->raise();
        dialog->activateWindow();
    });
}

namespace {

// The window manager's name as it tells it (_NET_SUPPORTING_WM_CHECK's
// window, _NET_WM_NAME), or "" where none tells.
std::string WindowManagerName(xcb_connection_t* c, xcb_window_t root)
{
    const char* names[] = {"_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "UTF8_STRING"};
    xcb_atom_t atoms[std::size(names)];
    InternAtoms(c, names, atoms);
    std::string name;
    xcb_get_property_reply_t* check =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atoms[0], XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (check && check->format == 32 && xcb_get_property_value_length(check) == 4) {
        const xcb_window_t wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(check));
        xcb_get_property_reply_t* told =
            xcb_get_property_reply(c, xcb_get_property(c, 0, wm, atoms[1], atoms[2], 0, 64), nullptr);
        if (told && told->format == 8)
            name.assign(static_cast<const char*>(xcb_get_property_value(told)),
                        static_cast<std::size_t>(xcb_get_property_value_length(told)));
        std::free(told);
    }
    std::free(check);
    return name;
}

}  // namespace

void NeverMinimise(QWidget* window)
{
    window->setProperty(NeverMinimisedProperty, true);
    xcb_connection_t* c = XConnection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const xcb_window_t root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(geometry);
    const std::string manager = root == XCB_WINDOW_NONE ? std::string() : WindowManagerName(c, root);
    // Two window managers offer to minimise a dialog whatever the motif
    // hints say, and take it away for one window type only, which the
    // window is given where they run, with a dialog's type after it for any
    // other that reads the property. Openbox offers it to every dialog and
    // draws a toolbar with a dialog's frame. KWin ignores the motif hints'
    // minimise and offers it to every dialog whose main window is shown; it
    // frames a utility window as a dialog, never minimises it, and hides it
    // while another program is in use, as it does every tool window.
    const char* type = nullptr;
    if (manager == "Openbox")
        type = "_NET_WM_WINDOW_TYPE_TOOLBAR";
    else if (manager == "KWin")
        type = "_NET_WM_WINDOW_TYPE_UTILITY";
    if (!type)
        return;
    window->setProperty(HiddenWithProgramProperty, manager == "KWin");
    const char* names[] = {"_NET_WM_WINDOW_TYPE", type, "_NET_WM_WINDOW_TYPE_DIALOG"};
    xcb_atom_t atoms[std::size(names)];
    InternAtoms(c, names, atoms);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_ATOM, 32, 2, &atoms[1]);
    xcb_flush(c);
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
