/*
 * Acts as a system tray on an X display for tests. Start connects over xcb and interns the atoms.
 * It then creates and maps a dock window at the bottom right, takes the tray selection and
 * announces it to the root with a MANAGER message. ReadEvents drains the event queue, woken by a
 * socket notifier and by a 20 ms timer. A dock request schedules Embed after the current delay;
 * Embed moves the icon into the next slot and records it in m_icons, and destroy or reparent-away
 * events remove it. IconPlaces reports where the recorded icons now are.
 */
#include "tests/support/xtesttray.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace qn::test {

namespace {

// The enumerators index kAtomNames and m_atoms in the same order, and kAtomCount bounds the
// interning loop in Start, so a new atom needs its name at the same position.
enum TAtom : quint32 {
    kSelection,
    kManager,
    kOpcode,
    kXEmbed,
    kOrientation,
    kWindowType,
    kDockType,
    kStrut,
    kStrutPartial,
    kAtomCount
};
const std::array<const char*, kAtomCount> kAtomNames = {
    "_NET_SYSTEM_TRAY_S0", "MANAGER", "_NET_SYSTEM_TRAY_OPCODE", "_XEMBED", "_NET_SYSTEM_TRAY_ORIENTATION",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_STRUT", "_NET_WM_STRUT_PARTIAL"};

// Each slot is a 24 pixel square and the tray holds four across, so it is 96 by 24 pixels.
constexpr int kSlot = 24;
constexpr int kSlots = 4;
constexpr quint32 kDockRequest = 0;    // SYSTEM_TRAY_REQUEST_DOCK
constexpr quint32 kEmbeddedNotify = 0; // XEMBED_EMBEDDED_NOTIFY

// xcb replies and errors are malloc'd by the library; this owner frees them and holds null when a
// request failed.
template <typename T>
using TReply = std::unique_ptr<T, decltype(&std::free)>;

// Builds a format-32 client message whose window field is the window it is about, while the event
// is delivered to the target window with propagation off.
void SendClientMessage(xcb_connection_t* connection, xcb_window_t to, xcb_window_t about, xcb_atom_t type,
                       std::array<quint32, 5> data, quint32 eventMask)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = about;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(connection, 0, to, eventMask, reinterpret_cast<const char*>(&event));
}

} // namespace

XTestTray::XTestTray(const QString& display) : m_display(display) {}

XTestTray::~XTestTray()
{
    m_notifier.reset();
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

bool XTestTray::Start()
{
    // xcb_connect hands back a connection object even on failure, so only the error check tells
    // whether it came up.
    m_connection = xcb_connect(m_display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection))
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_root = screen->root;
    // One round trip per atom; a missing reply ends Start early, and the destructor still closes
    // the connection.
    for (quint32 atom = 0; atom < kAtomCount; ++atom) {
        const TReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(kAtomNames[atom])),
                                                                kAtomNames[atom]),
                                  nullptr),
            &std::free);
        if (!reply)
            return false;
        m_atoms[atom] = reply->atom;
    }

    // A dock along the bottom right; its strut keeps other windows above it.
    const int width = kSlot * kSlots;
    // On XDesktop's default 1280x800 screen this gives left 1184 and top 776.
    const int left = screen->width_in_pixels - width;
    const int top = screen->height_in_pixels - kSlot;
    m_tray = xcb_generate_id(m_connection);
    // The values must follow the mask's bit order, back pixel before event mask; substructure
    // notify on the tray reports its embedded children being destroyed or reparented away.
    const std::array<quint32, 2> values = {0x303030, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_tray, m_root, int16_t(left), int16_t(top), uint16_t(width),
                      kSlot, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values.data());
    const auto setCardinals = [this](xcb_atom_t property, xcb_atom_t type, const auto& data) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_tray, property, type, 32, uint32_t(data.size()),
                            data.data());
    };
    setCardinals(m_atoms[kWindowType], XCB_ATOM_ATOM, std::array<quint32, 1>{m_atoms[kDockType]});
    // The bottom strut reserves 24 pixels; in the partial form it spans x from left to left plus
    // width minus one, 1184 to 1279 on the default screen.
    setCardinals(m_atoms[kStrut], XCB_ATOM_CARDINAL, std::array<quint32, 4>{0, 0, 0, kSlot});
    setCardinals(m_atoms[kStrutPartial], XCB_ATOM_CARDINAL,
                 std::array<quint32, 12>{0, 0, 0, kSlot, 0, 0, 0, 0, 0, 0, quint32(left), quint32(left + width - 1)});
    setCardinals(m_atoms[kOrientation], XCB_ATOM_CARDINAL, std::array<quint32, 1>{0});
    // WM_NORMAL_HINTS: the place and size are the program's own (USPosition, USSize, PPosition, PSize).
    std::array<quint32, 18> hints{};
    // Flag bits for USPosition, USSize, PPosition and PSize, matching the comment above.
    hints[0] = 1 | 2 | 4 | 8;
    hints[1] = quint32(left);
    hints[2] = quint32(top);
    hints[3] = quint32(width);
    hints[4] = kSlot;
    setCardinals(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, hints);
    const QByteArray name("qn-testtray");
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_tray, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(name.size()), name.constData());
    // The tray is mapped before the selection is taken, so a program that answers the MANAGER
    // message finds a viewable tray.
    if (!MapTray())
        return false;

    xcb_set_selection_owner(m_connection, m_tray, m_atoms[kSelection], XCB_CURRENT_TIME);
    const TReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_atoms[kSelection]), nullptr),
        &std::free);
    // The read back tells whether another client holds the selection; this tray then refuses to
    // start.
    if (!owner || owner->owner != m_tray)
        return false;
    // Programs already running learn of the new tray.
    SendClientMessage(m_connection, m_root, m_root, m_atoms[kManager],
                      {XCB_CURRENT_TIME, m_atoms[kSelection], m_tray, 0, 0}, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    xcb_flush(m_connection);

    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &XTestTray::ReadEvents);
    // The timer catches events that xcb queued while waiting for a reply, since those leave the
    // socket quiet.
    connect(&m_poll, &QTimer::timeout, this, &XTestTray::ReadEvents);
    m_poll.start(20);
    return true;
}

bool XTestTray::MapTray()
{
    // A window manager that has just come up may lose the first request: asked again until
    // the tray shows.
    QElapsedTimer waited;
    waited.start();
    // Maps again every 100 ms for up to ten seconds, about a hundred tries.
    while (waited.elapsed() < 10000) {
        xcb_map_window(m_connection, m_tray);
        xcb_flush(m_connection);
        QThread::msleep(100);
        const TReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_tray), nullptr),
            &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return true;
    }
    return false;
}

void XTestTray::ReadEvents()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // Clearing the high bit, which marks events sent with send_event, lets dock requests from
        // programs through.
        switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            // data32[1] holds the tray opcode and data32[2] the icon window; a negative delay
            // leaves requests unanswered.
            if (message->type == m_atoms[kOpcode] && message->data.data32[1] == kDockRequest && m_delayMs >= 0) {
                const quint32 icon = message->data.data32[2];
                // The delay is taken as the request arrives, so a later SetEmbedDelay does not
                // change requests already waiting.
                QTimer::singleShot(m_delayMs, this, [this, icon] { Embed(icon); });
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_icons.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto* moved = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (moved->parent != m_tray)
                m_icons.erase(moved->window);
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
}

void XTestTray::Embed(quint32 icon)
{
    // As the trays do: taken into the tray at its slot, shown there and told so.
    const int slot = m_nextSlot++ % kSlots;
    const std::array<quint32, 1> mask = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    // Selecting structure notify on the icon is what makes its destroy and reparent events reach
    // ReadEvents.
    xcb_change_window_attributes(m_connection, icon, XCB_CW_EVENT_MASK, mask.data());
    // The checked request waits for the server, so an icon window that is already gone returns
    // here before anything is recorded.
    if (TReply<xcb_generic_error_t> error(
            xcb_request_check(m_connection,
                              xcb_reparent_window_checked(m_connection, icon, m_tray, int16_t(slot * kSlot + 1), 1)),
            &std::free);
        error) {
        return; // the icon's program ended meanwhile
    }
    // A 22 pixel icon sits one pixel inside its slot; slot 2 puts it at x 49, y 1 in the tray.
    const std::array<quint32, 2> size = {kSlot - 2, kSlot - 2};
    xcb_configure_window(m_connection, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size.data());
    xcb_map_window(m_connection, icon);
    SendClientMessage(m_connection, icon, icon, m_atoms[kXEmbed], {XCB_CURRENT_TIME, kEmbeddedNotify, 0, m_tray, 0},
                      XCB_EVENT_MASK_NO_EVENT);
    xcb_flush(m_connection);
    m_icons[icon] = slot;
    // Handles events that arrived during these requests, such as the icon ending at once.
    ReadEvents();
}

// Size comes from the geometry and position from translating the window's origin to root
// coordinates; if either reply is missing the result is an empty, invalid QRect.
QRect XTestTray::ScreenPlace(quint32 window) const
{
    const TReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
    const TReply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                                        nullptr),
        &std::free);
    if (!geometry || !place)
        return {};
    return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

QList<QRect> XTestTray::IconPlaces()
{
    // Reading first drops icons whose windows went away before their places are asked for.
    ReadEvents();
    QList<QRect> places;
    for (const auto& [icon, slot] : m_icons) {
        const QRect place = ScreenPlace(icon);
        if (place.isValid())
            places.append(place);
    }
    // Reading again handles events queued during the geometry round trips, which the notifier
    // would not report.
    ReadEvents();
    return places;
}

} // namespace qn::test
