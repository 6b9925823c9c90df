#include "ui/shell/desktop_window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

xcb_connection_t* Connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atoms the trainer names, asked for all at once the first time one is
// needed: one round trip to the X server instead of one for each.
enum class AtomName { NetWmState, SkipTaskbar, SkipPager, MaximizedHorz, MaximizedVert, DemandsAttention,
                      MotifWmHints, NetFrameExtents, WmProtocols, WmTakeFocus, Count };
constexpr const char* AtomNames[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                     "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT",
                                     "_NET_WM_STATE_DEMANDS_ATTENTION", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS",
                                     "WM_PROTOCOLS", "WM_TAKE_FOCUS"};
static_assert(std::size(AtomNames) == static_cast<std::size_t>(AtomName::Count));

xcb_connection_t* internedOn = nullptr;  // the connection the atoms below belong to
xcb_atom_t interned[std::size(AtomNames)];

xcb_atom_t Atom(xcb_connection_t* c, AtomName name)
{
    if (internedOn != c) {
        xcb_intern_atom_cookie_t cookies[std::size(AtomNames)];
        for (std::size_t i = 0; i < std::size(AtomNames); ++i)
            cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(AtomNames[i])), AtomNames[i]);
        for (std::size_t i = 0; i < std::size(AtomNames); ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
            interned[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
        }
        internedOn = c;
        // A later application may talk to another X server.
        qAddPostRoutine([] { internedOn = nullptr; });
    }
    return interned[static_cast<std::size_t>(name)];
}

xcb_get_property_cookie_t AskAtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    return xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
}

std::vector<xcb_atom_t> AtomList(xcb_connection_t* c, xcb_get_property_cookie_t asked)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, asked, nullptr);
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
        }
        const xcb_atom_t netWmState = Atom(c, AtomName::NetWmState);
        // Unmapped, the window's own property is what the window manager reads
        // when it maps it; Qt adds its own states to what it finds there. The
        // root, needed once the window is mapped, is asked in the same go.
        const xcb_get_property_cookie_t asked = AskAtomList(c, window, netWmState);
        if (std::none_of(windows.begin(), windows.end(), [&](const Strip& strip) { return strip.window == window; })) {
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
            windows.push_back({window, geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE)});
            std::free(geometry);
        }
        std::vector<xcb_atom_t> states = AtomList(c, asked);
        for (xcb_atom_t atom : {Atom(c, AtomName::SkipTaskbar), Atom(c, AtomName::SkipPager)})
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
        xcb_connection_t* c = Connection();
        if (!c || notify->atom != Atom(c, AtomName::NetWmState) || notify->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        const auto strip = std::find_if(windows.begin(), windows.end(),
                                        [&](const Strip& s) { return s.window == notify->window; });
        if (strip == windows.end())
            return false;
        // The new states are asked for now and read once the events at hand
        // are handled: the window manager sets them as it maps the windows,
        // and the first paint must not wait for the answer.
        asked.push_back({*strip, AskAtomList(c, strip->window, notify->atom)});
        xcb_flush(c);
        if (asked.size() == 1)
            QTimer::singleShot(0, qGuiApp, [this] { ReassertAsked(); });
        return false;
    }

private:
    struct Strip {
        xcb_window_t window, root;
    };
    struct Asked {
        Strip strip;
        xcb_get_property_cookie_t states;
    };

    void ReassertAsked()
    {
        xcb_connection_t* c = Connection();
        for (const Asked& question : std::exchange(asked, {}))
            if (c)
                Reassert(c, question.strip, AtomList(c, question.states));
    }

    // A mapped window asks the window manager through the root window.
    void Reassert(xcb_connection_t* c, const Strip& strip, const std::vector<xcb_atom_t>& states)
    {
        const auto has = [&](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
        const auto ask = [&](std::uint32_t action, xcb_atom_t first, xcb_atom_t second) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = strip.window;
            message.type = Atom(c, AtomName::NetWmState);
            message.data.data32[0] = action;  // 0 remove, 1 add
            message.data.data32[1] = first;
            message.data.data32[2] = second;
            message.data.data32[3] = 1;  // from an application
            xcb_send_event(c, 0, strip.root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&message));
        };
        const xcb_atom_t skipTaskbar = Atom(c, AtomName::SkipTaskbar), skipPager = Atom(c, AtomName::SkipPager);
        if (!has(skipTaskbar) || !has(skipPager))
            ask(1, skipTaskbar, skipPager);
        for (AtomName refused : {AtomName::MaximizedHorz, AtomName::MaximizedVert, AtomName::DemandsAttention})
            if (has(Atom(c, refused)))
                ask(0, Atom(c, refused), XCB_ATOM_NONE);
        xcb_flush(c);
    }

    bool installed = false;
    std::vector<Strip> windows;
    std::vector<Asked> asked;  // states asked for and not read yet
};

}  // namespace

bool OnX11() { return Connection() != nullptr; }

std::optional<QMargins> FrameExtents(const QWidget* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t extents = Atom(c, AtomName::NetFrameExtents);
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
    const xcb_atom_t motif = Atom(c, AtomName::MotifWmHints);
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
    const xcb_atom_t protocols = Atom(c, AtomName::WmProtocols);
    // Asked for now and read once the strip's states are kept: one round
    // trip to the X server for both.
    const xcb_get_property_cookie_t asked = AskAtomList(c, id, protocols);
    StripStates::Instance().Keep(c, id);
    std::vector<xcb_atom_t> offered = AtomList(c, asked);
    offered.erase(std::remove(offered.begin(), offered.end(), Atom(c, AtomName::WmTakeFocus)), offered.end());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, protocols, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(offered.size()), offered.data());
    xcb_flush(c);
}

namespace {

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
        if (xcb_connection_t* c = Connection(); c && inputExtensionAsked)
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
            xcb_connection_t* c = Connection();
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

}  // namespace

void OnButtonPress(QWidget* window, QObject* context, std::function<void()> pressed)
{
    if (xcb_connection_t* c = Connection())
        new PressWatcher(c, window, context, std::move(pressed));
    else
        new PressFilter(window, context, std::move(pressed));
}
