#include "ui/shell/desktop_window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QIcon>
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

void KeepOutOfTaskBars(QWidget* window)
{
    if (xcb_connection_t* c = Connection())
        StripStates::Instance().Keep(c, static_cast<xcb_window_t>(window->winId()));
}
