/*
 * Draws the notifier's three built-in pictures with QPainter and collects them in a TImageList in
 * a fixed order (call, mail, note). Their positions 0, 1 and 2 are the indexes that line templates
 * name. Each picture starts from the same transparent 32 x 32 canvas and is drawn with
 * antialiasing.
 */
#include "callpopup/notifierpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace qn {

namespace {

QImage Blank()
{
    // Premultiplied ARGB filled transparent, so only the painted shapes cover anything and the
    // antialiased edges blend with the list behind them.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage Call()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2E, 0x8B, 0x3A));
    p.drawEllipse(QRectF(1, 1, 30, 30));
    // A handset: two ear pieces joined by a curved grip.
    QPainterPath handset;
    handset.moveTo(9, 10);
    handset.cubicTo(9, 19, 13, 23, 22, 23);
    handset.lineTo(22, 19.5);
    handset.cubicTo(16, 19.5, 12.5, 16, 12.5, 10);
    handset.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(handset);
    // The two ear pieces sit over the path's ends, (9, 10) at the top left and (22, 23) at the
    // bottom right.
    p.drawRoundedRect(QRectF(7, 7, 7, 6), 2, 2);
    p.drawRoundedRect(QRectF(19, 18, 6, 7), 2, 2);
    return image;
}

QImage Mail()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x30, 0x50, 0x90), 1.5));
    p.setBrush(QColor(0xFF, 0xF8, 0xE0));
    p.drawRect(QRectF(3, 8, 26, 17));
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
    return image;
}

QImage Note()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x5F, 0xB0));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(14, 7, 4, 4));
    p.drawRoundedRect(QRectF(14, 13, 4, 12), 1.5, 1.5);
    return image;
}

} // namespace

TImageList NotifierPictures()
{
    TImageList pictures(32, 32);
    // The order of the add calls fixes each picture's index; a picture added before these would
    // shift every index a line template names.
    pictures.add(Call());
    pictures.add(Mail());
    pictures.add(Note());
    return pictures;
}

} // namespace qn
