#include "base/X11Hints.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <cstdlib>
#include <xcb/xcb.h>

namespace qd {
namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

void KeepOffTaskBar(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t states[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
}

void StandAboveDocks(QWidget* window)
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return;
    const uint32_t aboveDock = 10;   // _WIN_LAYER: 4 normal, 6 on top, 8 dock, 10 above dock
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), Atom(c, "_WIN_LAYER"),
                        XCB_ATOM_CARDINAL, 32, 1, &aboveDock);
    xcb_flush(c);
}

} // namespace qd
