#include "uikit/overlay/blendwait.h"

#include "uikit/overlay/imagefilters.h"

#include <QEvent>
#include <QPainter>

namespace qn {

QImage CaptureWindow(QWidget* window, bool clientOnly)
{
    if (!window)
        return {};
    // Qt draws the inside only: the frame belongs to the window manager.
    Q_UNUSED(clientOnly);
    QPixmap pixmap = window->grab();
    pixmap.setDevicePixelRatio(1.0);
    return pixmap.toImage();
}

TBlendWait::TBlendWait(QWidget* owner, QWidget* source, bool greyscale, int amount)
    : m_picture(CaptureWindow(source))
{
    // Joined to the owner only now: the capture must not paint the cover itself.
    setParent(owner);
    if (greyscale)
        GreyscaleImage(m_picture, amount);
    else
        TintImage(m_picture, amount);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(owner->rect());
    owner->installEventFilter(this);
    raise();
    show();
}

bool TBlendWait::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == parent())
        setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
}

void TBlendWait::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(m_offset, m_picture);
}

} // namespace qn
