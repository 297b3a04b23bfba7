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

QString WindowManagerName()
{
    xcb_connection_t* c = X11Connection();
    if (!c)
        return {};
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    auto windowProperty = [c](xcb_window_t w, xcb_atom_t name, xcb_atom_t type) -> QByteArray {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 256), nullptr);
        QByteArray value;
        if (reply && xcb_get_property_value_length(reply) > 0)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        return value;
    };
    const QByteArray check = windowProperty(screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != sizeof(xcb_window_t))
        return {};
    xcb_window_t wm;
    std::memcpy(&wm, check.constData(), sizeof wm);
    return QString::fromUtf8(windowProperty(wm, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING")));
}

} // namespace qd
