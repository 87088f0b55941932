/*
 * Talks to the X server over Qt's own xcb connection to read the buttons, rewrite a window's hints
 * and message the window manager. Each public function asks for the connection first and gives up
 * without one. Queries block until their reply, which is freed here; the functions that change
 * something end with a flush, as xcb would otherwise keep the requests in its buffer.
 */
#include "platform/ui/x11.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    // A failed request has no reply and gives the null atom.
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A 32-bit property of the window as a list (empty when there is none).
std::vector<uint32_t> Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    std::vector<uint32_t> values;
    // The length is counted in 32-bit units, so at most 64 values are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: 36 bytes make 9 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

} // namespace

static_assert(kX11LeftButton == XCB_BUTTON_MASK_1);

int X11_ButtonsDown()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return -1;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, Root(c)), nullptr);
    // A failed query reads as no button down, unlike the -1 for no connection.
    const int mask = reply ? reply->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3) : 0;
    std::free(reply);
    return mask;
}

void X11_MapNormal(QWidget* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    const auto w = static_cast<xcb_window_t>(window->winId());
    // WM_HINTS: flags, input, initial_state, ... (nine values); StateHint is flag 2, NormalState 1.
    std::vector<uint32_t> hints = Property(c, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    // A missing or short property is filled up with zeros; hints already set are kept, as the
    // whole property is replaced below.
    hints.resize(9, 0);
    hints[0] |= 2;
    hints[2] = 1;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints.data());
    xcb_flush(c);
}

void X11_CancelMove(QWidget* window)
{
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = Atom(c, "_NET_WM_MOVERESIZE");
    event.data.data32[2] = 11; // _NET_WM_MOVERESIZE_CANCEL
    event.data.data32[3] = 1;  // the left button
    event.data.data32[4] = 1;  // from an application
    // Sent to the root window with the masks a window manager listens on; the window meant is
    // named inside the event.
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}
