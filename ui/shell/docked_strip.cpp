#include "ui/shell/docked_strip.h"

#include "ui/shell/x_window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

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
        xcb_connection_t* c = XConnection();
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
        xcb_connection_t* c = XConnection();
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

void PrepareDockedStrip(QWidget* window)
{
    xcb_connection_t* c = XConnection();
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
