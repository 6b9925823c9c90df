/*
 * Asks the X server about atoms and window properties over the connection Qt already holds.
 * Requests go out first and their replies are collected afterwards, so a batch of atoms costs one
 * wait, and AskAtomList and AtomList split a property read the same way. Atom fills its cache on
 * first use and serves later calls from it. Off X, XConnection gives null, which FrameExtents
 * turns into an empty result; the functions that take a connection expect a real one.
 */
#include "ui/shell/x_window.h"

#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// AtomName's values index this array, so both must keep the same order; the assertion below
// catches a missing name but not two swapped ones.
constexpr const char* AtomNames[] = {"_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                     "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT",
                                     "_NET_WM_STATE_DEMANDS_ATTENTION", "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS",
                                     "WM_PROTOCOLS", "WM_TAKE_FOCUS"};
static_assert(std::size(AtomNames) == static_cast<std::size_t>(AtomName::Count));

xcb_connection_t* internedOn = nullptr;  // the connection the atoms below belong to
xcb_atom_t interned[std::size(AtomNames)];

}  // namespace

xcb_connection_t* XConnection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

void InternAtoms(xcb_connection_t* c, std::span<const char* const> names, std::span<xcb_atom_t> atoms)
{
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const char* name : names)
        cookies.push_back(xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    // Replies are matched to names by position, and each is allocated by xcb, so it is released
    // with free.
    for (std::size_t i = 0; i < cookies.size() && i < atoms.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }
}

xcb_atom_t Atom(xcb_connection_t* c, AtomName name)
{
    // Atoms are numbered by the server, so another connection needs them asked for again. Clearing
    // internedOn at shutdown matters too: a new connection could get the old one's address and
    // pass for it.
    if (internedOn != c) {
        InternAtoms(c, AtomNames, interned);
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
        // The length is in bytes and an atom takes four: 12 bytes give 3 atoms.
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

std::optional<QMargins> FrameExtents(const QWidget* window)
{
    xcb_connection_t* c = XConnection();
    // winId() would create the native window if there were none yet, so that is tested first.
    if (!c || !window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_atom_t extents = Atom(c, AtomName::NetFrameExtents);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QMargins> margins;
    // Four 32-bit numbers make 16 bytes; a shorter or absent property leaves the result empty.
    // QMargins takes left, top, right, bottom, so 1, 1, 24, 4 from the server becomes left 1, top
    // 24, right 1, bottom 4.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
    }
    std::free(reply);
    return margins;
}
