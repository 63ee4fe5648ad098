/*
 * Picks an IWindowStack for the running window system. On X11 it reads the window manager's
 * stacking list, or the root window's children, to tell whether another of the program's windows
 * is higher, and brings a window forward by asking the window manager through client messages to
 * the root. Elsewhere nothing is ever reported above and BringToFront only raises the widget.
 */
#include "uikit/windows/windowstack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <vector>

#if QT_CONFIG(xcb)
#include "uikit/screens/x11property.h"
#endif

namespace qn {
namespace {

// Wayland and offscreen: the order is not known, so nothing is ever above.
class TUnknownWindowStack : public IWindowStack {
public:
    bool OwnWindowAbove(const QWidget*) const override { return false; }
    void BringToFront(QWidget* window) override { window->raise(); }
};

#if QT_CONFIG(xcb)

class TX11WindowStack : public IWindowStack {
public:
    explicit TX11WindowStack(xcb_connection_t* connection)
        : m_connection(connection)
        , m_root(X11Root(connection))
        , m_stackingAtom(Atom("_NET_CLIENT_LIST_STACKING"))
        , m_stateAtom(Atom("_NET_WM_STATE"))
        , m_aboveAtom(Atom("_NET_WM_STATE_ABOVE"))
    {
    }

    bool OwnWindowAbove(const QWidget* window) const override
    {
        const std::vector<xcb_window_t> order = StackingOrder();
        const auto self = std::find(order.begin(), order.end(), xcb_window_t(window->winId()));
        // A window not found in the list, for example one not mapped yet, counts as having nothing
        // above it.
        if (self == order.end())
            return false;
        for (const QWidget* other : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = other->windowType();
            // WA_WState_Created is checked before winId(), which would otherwise give an uncreated
            // widget a native window; popups and tooltips never count as covering.
            if (other == window || !other->isVisible() || !other->testAttribute(Qt::WA_WState_Created)
                || type == Qt::Popup || type == Qt::ToolTip)
                continue;
            // The list runs bottom to top, so only ids after the window's own lie above it.
            if (std::find(self + 1, order.end(), xcb_window_t(other->winId())) != order.end())
                return true;
        }
        return false;
    }

    void BringToFront(QWidget* window) override
    {
        const xcb_window_t id = xcb_window_t(window->winId());
        // Adding and then removing the above state leaves the window at the top of the normal
        // layer; the removal has to come second or the window stays above everything.
        SetAbove(id, true);
        SetAbove(id, false);
        window->raise();
        window->update();
        // The messages await no reply, so the flush sends them now instead of whenever the buffer
        // next empties.
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t Atom(const char* name) const { return X11Atom(m_connection, name); }

    // Bottom to top: the window manager's list of its clients, else the root's children.
    std::vector<xcb_window_t> StackingOrder() const
    {
        std::vector<xcb_window_t> order;
        const QByteArray stacking = X11Property(m_connection, m_root, m_stackingAtom, XCB_ATOM_WINDOW, 32);
        const auto* ids = reinterpret_cast<const xcb_window_t*>(stacking.constData());
        // Format-32 window ids: the byte count divided by 4 gives the count, and any partial
        // trailing id is dropped.
        order.assign(ids, ids + stacking.size() / qsizetype(sizeof(xcb_window_t)));
        if (!order.empty())
            return order;
        if (xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            order.assign(children, children + xcb_query_tree_children_length(tree));
            free(tree);
        }
        return order;
    }

    // Asks the window manager to put the window into or out of the layer above the others.
    void SetAbove(xcb_window_t id, bool above) const
    {
        // Zero initialisation leaves the unused second property and the last data word at 0.
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = m_stateAtom;
        event.data.data32[0] = above ? 1 : 0; // add, remove
        event.data.data32[1] = m_aboveAtom;
        event.data.data32[3] = 1; // from an application
        // Sent to the root with these masks, as the window manager expects for state requests;
        // propagate is off.
        xcb_send_event(m_connection, 0, m_root,
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_stackingAtom;
    xcb_atom_t m_stateAtom;
    xcb_atom_t m_aboveAtom;
};

#endif

} // namespace

std::unique_ptr<IWindowStack> MakeWindowStack()
{
#if QT_CONFIG(xcb)
    // A null connection means the program is not on X11, and the unknown stack is used.
    if (xcb_connection_t* connection = X11Connection())
        return std::make_unique<TX11WindowStack>(connection);
#endif
    return std::make_unique<TUnknownWindowStack>();
}

} // namespace qn
