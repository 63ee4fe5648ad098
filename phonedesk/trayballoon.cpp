/*
 * Places and shows a small note at the tray icon. TrayBalloonPlace computes the rectangle from the
 * icon's place and the work area. The balloon polls its icon-geometry callback every 100 ms until
 * the icon is known or its wait runs out. Then Place puts it on the monitor under the icon or the
 * cursor, shows it and closes it after its show time. Closing deletes the widget.
 */
#include "phonedesk/trayballoon.h"

#include "uikit/screens/formplacement.h"

#include <QBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace qn {

namespace {

// The gap in pixels between the balloon and the icon, or between the balloon and the work area's
// corner.
constexpr int kGap = 4;
constexpr int kWaitStepMs = 100;

} // namespace

QRect TrayBalloonPlace(const QSize& balloon, const QRect& icon, const QRect& workArea)
{
    QRect place(QPoint(), balloon);
    if (!icon.isValid()) {
        // Work area (0, 0, 1000, 700) has its bottom right at (999, 699). Inset by 4 that is (995,
        // 695), so a 150×50 balloon gets its top left at (846, 646).
        place.moveBottomRight(workArea.bottomRight() - QPoint(kGap, kGap));
        return place;
    }
    const QPoint middle = workArea.center();
    // Above an icon in the lower half, below one in the upper half; its right edge at the
    // icon's right edge where the icon lies in the right half.
    if (icon.center().y() >= middle.y())
        place.moveBottom(icon.top() - kGap);
    else
        place.moveTop(icon.bottom() + kGap);
    if (icon.center().x() >= middle.x())
        place.moveRight(icon.right());
    else
        place.moveLeft(icon.left());
    // The upper bound is raised to the lower one when the balloon is wider than the area, because
    // std::clamp needs the low bound not above the high one. An icon whose right edge is 1011
    // yields a left edge of 862, clamped to 999 − 150 + 1 = 850.
    place.moveLeft(std::clamp(place.left(), workArea.left(), std::max(workArea.left(), workArea.right() - balloon.width() + 1)));
    place.moveTop(std::clamp(place.top(), workArea.top(), std::max(workArea.top(), workArea.bottom() - balloon.height() + 1)));
    return place;
}

TTrayBalloon::TTrayBalloon(const QString& title, const QString& text, std::function<QRect()> iconGeometry,
                           int showMs, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_iconGeometry(std::move(iconGeometry)),
      m_showMs(showMs)
{
    setObjectName(QStringLiteral("TrayBalloon"));
    setWindowTitle(title);
    // The balloon owns itself once shown: any close, whether by timer or by click, deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* sign = new QLabel(this);
    sign->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("BalloonTitle"));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("BalloonText"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(titleLabel);
    texts->addWidget(textLabel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 16, 8);
    layout->setSpacing(10);
    layout->addWidget(sign, 0, Qt::AlignTop);
    layout->addLayout(texts);
    adjustSize();

    m_wait.setInterval(kWaitStepMs);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        m_waited += kWaitStepMs;
        // Each tick adds 100 ms. With a 2000 ms limit, the balloon shows by the 20th tick at the
        // latest, or earlier once the icon's place is valid.
        if (m_iconGeometry().isValid() || m_waited >= m_waitLimit)
            Place();
    });
}

void TTrayBalloon::Start(int waitForIconMs)
{
    m_waitLimit = waitForIconMs;
    // A limit of zero or less shows the balloon at once, even without a known icon.
    if (m_iconGeometry().isValid() || waitForIconMs <= 0)
        Place();
    else
        m_wait.start();
}

void TTrayBalloon::Place()
{
    // The timer is stopped first, so a later tick cannot place and show the balloon a second time.
    m_wait.stop();
    const QRect icon = m_iconGeometry();
    const std::optional<TMonitor> monitor = MonitorInfoAtPoint(icon.isValid() ? icon.center() : QCursor::pos());
    // Without a monitor under the icon or the cursor, a 1024×768 area at the origin is used.
    const QRect area = monitor ? monitor->workArea : QRect(0, 0, 1024, 768);
    // The larger of the hint and the current size in each direction, so the balloon never shrinks
    // below what adjustSize gave it.
    setGeometry(TrayBalloonPlace(sizeHint().expandedTo(size()), icon, area));
    show();
    // The balloon is the timer's context, so the close is dropped if the balloon was already
    // deleted by a click.
    QTimer::singleShot(m_showMs, this, &QWidget::close);
}

void TTrayBalloon::mousePressEvent(QMouseEvent*)
{
    close();
}

void TTrayBalloon::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x76, 0x76, 0x76));
    // The rectangle is shrunk by one pixel because a 1 pixel pen would otherwise draw the right
    // and bottom lines outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qn
