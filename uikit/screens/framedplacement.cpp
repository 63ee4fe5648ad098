#include "uikit/screens/framedplacement.h"

#include "uikit/screens/formplacement.h"
#include "uikit/screens/monitorplacement.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>

namespace qn {

namespace {

QMargins g_lastFrame;

bool CanHaveFrame(const QWidget* window)
{
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && !window->windowFlags().testFlag(Qt::FramelessWindowHint) && type != Qt::Popup
        && type != Qt::ToolTip && type != Qt::SplashScreen;
}

QMargins MappedFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
        frame.bottom() - inside.bottom()};
}

// Waits for the first expose of the form's window; the window manager has framed it then.
class TFramedPlacement : public QObject {
public:
    TFramedPlacement(QWidget* form, std::function<void()> place)
        : QObject(form)
        , m_form(form)
        , m_place(std::move(place))
    {
        form->installEventFilter(this);
        WatchWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_form && event->type() == QEvent::Show)
            WatchWindow();
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_form->removeEventFilter(this);
            m_window->removeEventFilter(this);
            // Once Qt has taken the expose in, so that the frame is the form's own.
            QTimer::singleShot(0, this, [this] {
                PlaceAgain();
                deleteLater();
            });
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

    void PlaceAgain()
    {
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
};

// The latest placement counts.
void WhenFramed(QWidget* form, std::function<void()> place)
{
    const QObjectList children = form->children();
    for (QObject* child : children) {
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
    return g_lastFrame;
}

void PlaceAgainWhenFramed(QWidget* form, bool centred, const TMonitorLayout& layout)
{
    if (!CanHaveFrame(form) || form->testAttribute(Qt::WA_Mapped) || layout.isEmpty())
        return;
    WhenFramed(form, [form, centred, layout] {
        const QRect now = form->frameGeometry();
        const QRect placed = KeepRectOnMonitor(layout, MonitorHolding(layout, now), std::nullopt, now, centred);
        if (placed != now)
            form->setGeometry(placed.marginsRemoved(MappedFrame(form)));
    });
}

void SetFramedRectWhenFramed(QWidget* window, const QRect& framed)
{
    if (!CanHaveFrame(window) || window->testAttribute(Qt::WA_Mapped))
        return;
    WhenFramed(window, [window, framed] {
        if (window->frameGeometry() != framed)
            window->setGeometry(framed.marginsRemoved(MappedFrame(window)));
    });
}

} // namespace qn
