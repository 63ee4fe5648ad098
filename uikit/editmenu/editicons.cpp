/*
 * Paints the edit menu's icons on transparent 16 by 16 pixmaps. Drawn sets up an antialiased
 * painter, runs the drawing callback and wraps the finished pixmap in an icon. Page draws the
 * white ruled sheet that the copy and paste pictures share.
 */
#include "uikit/editmenu/editicons.h"

#include <QPainter>
#include <QPixmap>

#include <functional>

namespace qn {
namespace {

QIcon Drawn(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ending the painter first finishes all drawing on the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

void Page(QPainter& painter, const QRect& rect)
{
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(Qt::white);
    painter.drawRect(rect);
    painter.setPen(QColor(120, 140, 200));
    // Ruled lines go every second pixel, from three below the top edge to short of the bottom. For
    // QRect(1, 1, 9, 11), top is 1 and bottom is 11, giving lines at y = 4, 6 and 8.
    for (int y = rect.top() + 3; y < rect.bottom() - 1; y += 2)
        painter.drawLine(rect.left() + 2, y, rect.right() - 2, y);
}

} // namespace

QIcon CutTextIcon()
{
    return Drawn([](QPainter& painter) {
        painter.setPen(QPen(QColor(90, 90, 90), 1.4));
        painter.drawLine(QPointF(4.5, 1.5), QPointF(10.5, 10));
        painter.drawLine(QPointF(11.5, 1.5), QPointF(5.5, 10));
        painter.setPen(QPen(QColor(30, 30, 160), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
        painter.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
    });
}

QIcon CopyTextIcon()
{
    return Drawn([](QPainter& painter) {
        Page(painter, QRect(1, 1, 9, 11));
        Page(painter, QRect(5, 4, 9, 11));
    });
}

QIcon PasteTextIcon()
{
    return Drawn([](QPainter& painter) {
        painter.setPen(QColor(90, 60, 20));
        painter.setBrush(QColor(190, 140, 70));
        painter.drawRoundedRect(QRectF(1.5, 2.5, 11, 12), 1.5, 1.5);
        painter.setBrush(QColor(160, 160, 160));
        painter.drawRect(QRectF(4.5, 1.5, 5, 2.5));
        Page(painter, QRect(6, 6, 9, 9));
    });
}

} // namespace qn
