/*
 * Acts as a minimal X window manager for tests over an XCB connection. The constructor claims
 * substructure redirect on the root window. HandleEvents grants configure requests as asked and
 * records the latest map request. WaitForMapRequest repeats HandleEvents until such a request
 * arrives. Frame reparents that client into a new frame window, ShowFrameAt places and maps the
 * frame, and RootPosition reports where a window lands on the root.
 */
#include "tests/support/framingmanager.h"

#include "tests/support/waituntil.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace qn::test {

FramingManager::FramingManager(const QString& display)
{
    m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
    // On a connection error the constructor returns before the redirect check, so m_ready is not
    // set here.
    if (xcb_connection_has_error(m_connection))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Only one client may redirect the root's children: the check tells whether another
    // window manager runs.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
    // Ready only when no other client holds the redirect; the error is freed either way, and free
    // of null does nothing.
    m_ready = error == nullptr;
    free(error);
}

FramingManager::~FramingManager()
{
    xcb_disconnect(m_connection);
}

void FramingManager::HandleEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The high bit marks events sent by another client, so masking it keeps those events
        // matching.
        switch (event->response_type & 0x7f) {
        case XCB_CONFIGURE_REQUEST: {
            const auto* request = reinterpret_cast<const xcb_configure_request_event_t*>(event);
            // The values follow in the order of their mask bits.
            const int32_t all[] = { request->x, request->y, request->width, request->height,
                request->border_width, int32_t(request->sibling), request->stack_mode };
            uint32_t values[7];
            int count = 0;
            // Packs only the requested fields in bit order: a mask with bits 0 and 2 (x and width)
            // gives values {x, width}.
            for (int bit = 0; bit < 7; ++bit) {
                if (request->value_mask & (1u << bit))
                    values[count++] = uint32_t(all[bit]);
            }
            xcb_configure_window(m_connection, request->window, request->value_mask, values);
            break;
        }
        case XCB_MAP_REQUEST:
            // The request is recorded but not granted, so the client stays unmapped until Frame
            // maps it.
            m_mapRequested = reinterpret_cast<const xcb_map_request_event_t*>(event)->window;
            break;
        default:
            break;
        }
        free(event);
    }
    xcb_flush(m_connection);
}

uint32_t FramingManager::WaitForMapRequest(int timeoutMs)
{
    // A timeout is not reported separately: the caller gets m_mapRequested as it stands.
    WaitUntil(
        [this] {
            HandleEvents();
            return m_mapRequested != 0;
        },
        timeoutMs);
    return m_mapRequested;
}

void FramingManager::Frame(uint32_t client)
{
    xcb_get_geometry_reply_t* size
        = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, client), nullptr);
    // Without a geometry reply no frame is made and m_frame keeps its old value.
    if (!size)
        return;
    m_frame = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_frame, m_root, 0, 0, size->width, size->height, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The client starts at (1,1) inside a frame of its own size. The next configure moves it to
    // (0,0) and narrows it by one pixel, so a width of 200 becomes 199.
    xcb_reparent_window(m_connection, client, m_frame, 1, 1);
    xcb_map_window(m_connection, client);
    const uint32_t corner[] = { 0, 0, uint32_t(size->width - 1) };
    xcb_configure_window(
        m_connection, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH, corner);
    free(size);
    xcb_flush(m_connection);
}

void FramingManager::ShowFrameAt(const QPoint& place)
{
    const uint32_t values[] = { uint32_t(place.x()), uint32_t(place.y()) };
    xcb_configure_window(m_connection, m_frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_map_window(m_connection, m_frame);
    xcb_flush(m_connection);
}

QPoint FramingManager::RootPosition(uint32_t window) const
{
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
    // (-1,-1) marks a failed translation.
    const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
    free(reply);
    return position;
}

} // namespace qn::test
