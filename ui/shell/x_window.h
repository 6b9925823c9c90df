// What the trainer asks of X and tells it about its windows, beyond what Qt
// says: the connection Qt's X platform holds, the atoms the trainer names
// (asked for in one round trip), atom lists, the frame a window manager has
// put around a window. Without X (offscreen, tests) there is no connection.
#pragma once

#include <QMargins>
#include <xcb/xcb.h>

#include <optional>
#include <span>
#include <vector>

class QWidget;

// Qt's connection to the X server, or null off X.
xcb_connection_t* XConnection();

enum class AtomName { NetWmState, SkipTaskbar, SkipPager, MaximizedHorz, MaximizedVert, DemandsAttention,
                      MotifWmHints, NetFrameExtents, WmProtocols, WmTakeFocus, Count };
// The atoms are asked for all at once the first time one is needed: one
// round trip to the X server instead of one for each.
xcb_atom_t Atom(xcb_connection_t* c, AtomName name);
// The atoms of `names` into `atoms`, asked for in one round trip;
// XCB_ATOM_NONE for one the server does not answer.
void InternAtoms(xcb_connection_t* c, std::span<const char* const> names, std::span<xcb_atom_t> atoms);

// A list of atoms asked for now and read later, so that the answer need not
// be waited for at once.
xcb_get_property_cookie_t AskAtomList(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property);
std::vector<xcb_atom_t> AtomList(xcb_connection_t* c, xcb_get_property_cookie_t asked);

// The frame the window manager has put around a window, as it tells it
// (_NET_FRAME_EXTENTS): the visible frame, without invisible resize borders.
std::optional<QMargins> FrameExtents(const QWidget* window);
