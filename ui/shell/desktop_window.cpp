#include "ui/shell/desktop_window.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_connection_t* Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return root;
}

std::vector<xcb_atom_t> AtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

// The motif hints, the only way to offer a window manager fewer functions.
struct MotifHints {
    std::uint32_t flags, functions, decorations;
    std::int32_t inputMode;
    std::uint32_t status;
};
constexpr std::uint32_t MwmHintsFunctions = 1, MwmHintsDecorations = 2;
constexpr std::uint32_t MwmFuncMove = 4, MwmFuncClose = 32;
constexpr std::uint32_t MwmDecorBorder = 2, MwmDecorTitle = 8, MwmDecorMenu = 16;

// The states a docked strip keeps, and those it refuses.
class StripStates : public QAbstractNativeEventFilter {
public:
    static StripStates& Instance()
    {
        static StripStates states;
        return states;
    }

    void Keep(xcb_connection_t* c, xcb_window_t window)
    {
        if (!installed) {
            qGuiApp->installNativeEventFilter(this);
            installed = true;
            netWmState = Atom(c, "_NET_WM_STATE");
            wanted = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
            refused = {Atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ"), Atom(c, "_NET_WM_STATE_MAXIMIZED_VERT"),
                       Atom(c, "_NET_WM_STATE_DEMANDS_ATTENTION")};
        }
        if (std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.push_back(window);
        // Unmapped, the window's own property is what the window manager reads
        // when it maps it; Qt adds its own states to what it finds there.
        std::vector<xcb_atom_t> states = AtomList(c, window, netWmState);
        for (xcb_atom_t atom : wanted)
            if (std::find(states.begin(), states.end(), atom) == states.end())
                states.push_back(atom);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
        xcb_flush(c);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom == netWmState && notify->state == XCB_PROPERTY_NEW_VALUE
            && std::find(windows.begin(), windows.end(), notify->window) != windows.end())
            Reassert(notify->window);
        return false;
    }

private:
    // A mapped window asks the window manager through the root window.
    void Reassert(xcb_window_t window)
    {
        xcb_connection_t* c = Connection();
        if (!c)
            return;
        const std::vector<xcb_atom_t> states = AtomList(c, window, netWmState);
        const auto has = [&](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
        const xcb_window_t root = RootOf(c, window);
        const auto ask = [&](std::uint32_t action, xcb_atom_t first, xcb_atom_t second) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = netWmState;
            message.data.data32[0] = action;  // 0 remove, 1 add
            message.data.data32[1] = first;
            message.data.data32[2] = second;
            message.data.data32[3] = 1;  // from an application
            xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
        };
        if (!has(wanted[0]) || !has(wanted[1]))
            ask(1, wanted[0], wanted[1]);
        for (xcb_atom_t atom : refused)
            if (has(atom))
                ask(0, atom, XCB_ATOM_NONE);
        xcb_flush(c);
    }

    bool installed = false;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> wanted, refused;
    std::vector<xcb_window_t> windows;
};

}  // namespace

bool OnX11() { return Connection() != nullptr; }

std::optional<QMargins> FrameExtents(const QWidget* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> margins;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
    }
    std::free(reply);
    return margins;
}

QIcon TrainerIcon()
{
    // The resources of a static library are linked in only when named.
    Q_INIT_RESOURCE(icons);
    QIcon icon;
    for (const char* size : {"16", "24", "32", "48", "64"})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(QLatin1String(size)));
    return icon;
}

void OfferOnlyMoveAndClose(QWidget* window, bool closable)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const MotifHints hints{MwmHintsFunctions | MwmHintsDecorations, MwmFuncMove | (closable ? MwmFuncClose : 0u),
                           MwmDecorBorder | MwmDecorTitle | (closable ? MwmDecorMenu : 0u), 0, 0};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif, motif, 32, 5,
                        &hints);
    xcb_flush(c);
}

void PrepareDockedStrip(QWidget* window)
{
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt offers WM_TAKE_FOCUS on every window; without it and with input
    // False in WM_HINTS the window is one that takes no input at all.
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = Atom(c, "WM_TAKE_FOCUS");
    std::vector<xcb_atom_t> offered = AtomList(c, id, protocols);
    offered.erase(std::remove(offered.begin(), offered.end(), takeFocus), offered.end());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(offered.size()), offered.data());
    StripStates::Instance().Keep(c, id);
}

namespace {

// Qt takes the mouse through the X Input extension (version 2) where the
// server has it, else through the core events; both are watched.
class PressWatcher : public QObject, public QAbstractNativeEventFilter {
public:
    PressWatcher(xcb_connection_t* c, QWidget* window, QObject* context, std::function<void()> pressed)
        : QObject(context), window(window), pressed(std::move(pressed))
    {
        constexpr char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
        if (reply && reply->present)
            inputExtension = reply->major_opcode;
        std::free(reply);
        qGuiApp->installNativeEventFilter(this);
    }
    ~PressWatcher() override { qGuiApp->removeNativeEventFilter(this); }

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
    xcb_window_t PressedOn(const xcb_generic_event_t* event) const
    {
        const int type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS)
            return reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
        if (type != XCB_GE_GENERIC || inputExtension < 0)
            return XCB_WINDOW_NONE;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        constexpr std::uint16_t XIButtonPress = 4;
        if (generic->extension != inputExtension || generic->event_type != XIButtonPress)
            return XCB_WINDOW_NONE;
        // The device event's window stands at byte 24, within the 32 bytes
        // every event has.
        xcb_window_t window = XCB_WINDOW_NONE;
        std::memcpy(&window, reinterpret_cast<const char*>(event) + 24, sizeof window);
        return window;
    }

    QPointer<QWidget> window;
    std::function<void()> pressed;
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

}  // namespace

void OnButtonPress(QWidget* window, QObject* context, std::function<void()> pressed)
{
    if (xcb_connection_t* c = Connection())
        new PressWatcher(c, window, context, std::move(pressed));
    else
        new PressFilter(window, context, std::move(pressed));
}
