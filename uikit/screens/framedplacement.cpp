/*
 * Places a top-level window a second time once its real frame is known. Until then FrameMarginsOf
 * returns the frame last measured around any form, and each second placement refreshes that value.
 * A TFramedPlacement object, parented to the form, watches three things: the form's Show event to
 * find its QWindow, that window's Expose event, and, where the window manager announces frames,
 * native events for the announcement. When both the expose and the frame have come, it queues the
 * placement on a zero timer and deletes itself. WhenFramed keeps only the newest such object per
 * form.
 */
#include "uikit/screens/framedplacement.h"

#include "uikit/screens/announcedframe.h"
#include "uikit/screens/formplacement.h"
#include "uikit/screens/monitorplacement.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>

namespace qn {

namespace {

// Written only with non-null frames measured at a second placement; read for windows that are not
// mapped yet.
QMargins g_lastFrame;

bool CanHaveFrame(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    // Popups, tooltips, splash screens and frameless windows get no margins and no second
    // placement.
    return window->isWindow() && !window->windowFlags().testFlag(Qt::FramelessWindowHint) && type != Qt::Popup
        && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// The frame around a mapped window: the one the window manager announced, else Qt's.
QMargins MappedFrame(const QWidget* window)
{
    if (const std::optional<QMargins> announced = AnnouncedFrame(window))
        return *announced;
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    // Frame minus geometry, edge by edge. Frame (100, 70, 402, 331) around geometry (101, 100,
    // 400, 300) gives margins (1, 30, 1, 1).
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
        frame.bottom() - inside.bottom()};
}

QRect MappedFramedRect(const QWidget* window)
{
    return window->geometry().marginsAdded(MappedFrame(window));
}

// Waits until the form's window first shows and the window manager has announced the frame
// around it (where it announces frames; the announcement may come before or after the
// expose), then places the form once more.
class TFramedPlacement : public QObject, public QAbstractNativeEventFilter {
public:
    // The form is the parent, so this object dies with it. The object waits for an announcement
    // only where the window manager sends them.
    TFramedPlacement(QWidget* form, std::function<void()> place)
        : QObject(form)
        , m_form(form)
        , m_place(std::move(place))
        , m_awaitFrame(WindowManagerAnnouncesFrames())
    {
        form->installEventFilter(this);
        // The handle may already exist; otherwise the Show event tries again.
        WatchWindow();
        if (m_awaitFrame)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~TFramedPlacement() override
    {
        // The application may already be gone at shutdown.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // The attribute check comes first because winId() creates the native window when none
        // exists. The filter returns false, so it never swallows the event.
        if (m_awaitFrame && m_form->testAttribute(Qt::WA_WState_Created)
            && IsFrameAnnouncement(eventType, message, quint32(m_form->winId()))) {
            m_awaitFrame = false;
            PlaceWhenReady();
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_form && event->type() == QEvent::Show)
            WatchWindow();
        // Only a real expose counts. Both filters come off, so later exposes change nothing.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_form->removeEventFilter(this);
            m_window->removeEventFilter(this);
            m_exposed = true;
            // The announcement may have come before the expose.
            if (AnnouncedFrame(m_form))
                m_awaitFrame = false;
            PlaceWhenReady();
        }
        return false;
    }

private:
    void WatchWindow()
    {
        if (m_window || !m_form->windowHandle())
            return;
        m_window = m_form->windowHandle();
        m_window->installEventFilter(this);
    }

    void PlaceWhenReady()
    {
        // Runs only once both conditions are met, and only once.
        if (!m_exposed || m_awaitFrame || m_scheduled)
            return;
        m_scheduled = true;
        // Once Qt has taken in the events read with this one.
        QTimer::singleShot(0, this, [this] {
            PlaceAgain();
            deleteLater();
        });
    }

    void PlaceAgain()
    {
        // A form hidden in the meantime is not placed, but the object is still deleted.
        if (!m_form->isVisible())
            return;
        const QMargins frame = MappedFrame(m_form);
        if (!frame.isNull())
            g_lastFrame = frame;
        m_place();
    }

    QWidget* m_form;
    QPointer<QWindow> m_window;
    std::function<void()> m_place;
    bool m_awaitFrame;
    bool m_exposed = false;
    bool m_scheduled = false;
};

// The latest placement counts.
void WhenFramed(QWidget* form, std::function<void()> place)
{
    // The list is copied because deleting a child changes the form's children.
    const QObjectList children = form->children();
    for (QObject* child : children) {
        // A deleted object's event filters are removed by Qt, so the replaced placement never
        // runs.
        if (dynamic_cast<TFramedPlacement*>(child))
            delete child;
    }
    new TFramedPlacement(form, std::move(place));
}

} // namespace

QMargins FrameMarginsOf(const QWidget* window)
{
    if (!CanHaveFrame(window))
        return {};
    if (window->testAttribute(Qt::WA_Mapped))
        return MappedFrame(window);
    // This value is shared by all windows and is set only by a previous second placement.
    return g_lastFrame;
}

void PlaceAgainWhenFramed(QWidget* form, bool centred, const TMonitorLayout& layout)
{
    // A mapped window already has its real frame, and an empty layout cannot place anything.
    if (!CanHaveFrame(form) || form->testAttribute(Qt::WA_Mapped) || layout.isEmpty())
        return;
    WhenFramed(form, [form, centred, layout] {
        const QRect now = MappedFramedRect(form);
        // There is no active form and no preference. The target is the monitor that now holds the
        // form, else the one sharing the most area with it.
        const QRect placed = KeepRectOnMonitor(layout, MonitorHolding(layout, now), std::nullopt, now, centred);
        // The geometry is set only when the rectangle changed.
        if (placed != now)
            form->setGeometry(placed.marginsRemoved(MappedFrame(form)));
    });
}

void SetFramedRectWhenFramed(QWidget* window, const QRect& framed)
{
    if (!CanHaveFrame(window) || window->testAttribute(Qt::WA_Mapped))
        return;
    WhenFramed(window, [window, framed] {
        if (MappedFramedRect(window) != framed)
            window->setGeometry(framed.marginsRemoved(MappedFrame(window)));
    });
}

} // namespace qn
