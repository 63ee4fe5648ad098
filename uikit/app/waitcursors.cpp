/*
 * Draws the wait cursors and keeps them for the program's life. StyleOf picks a ring style for an
 * id, DrawWaitCursorFrame paints one frame of that ring as a 32 by 32 image centred on the hot
 * spot, and WaitCursorFrameCount gives one frame per mark. The TWaitCursors constructor turns
 * every frame of each id in the range into a QCursor and stores the animation under its id, and
 * Cursor then looks ids up in that map.
 */
#include "uikit/app/waitcursors.h"

#include <QPainter>
#include <QPixmap>
#include <QtMath>

namespace qn {

namespace {

constexpr int kSize = 32;
constexpr QPoint kHotSpot(kSize / 2, kSize / 2);

// Each cursor is a ring of marks whose brightest mark walks round, one step per frame.
struct TRingStyle {
    int marks;
    QColor color;
    bool bars; // bars from the centre outwards, else dots
};

TRingStyle StyleOf(int id)
{
    switch (id) {
    case -4997:
        return {8, QColor(0x60, 0x60, 0x60), false};
    case -4996:
        return {8, QColor(0x1E, 0x5A, 0xB4), false};
    case -4995:
        return {12, QColor(0x30, 0x30, 0x30), true};
    // The default case serves the last id of the range; the public functions check IsWaitCursor
    // first, so ids outside the range never reach it.
    default:
        return {12, QColor(0x1E, 0x5A, 0xB4), true};
    }
}

bool IsWaitCursor(int id)
{
    return id >= kWaitCursorFirstId && id <= kWaitCursorLastId;
}

} // namespace

int WaitCursorFrameCount(int id)
{
    return IsWaitCursor(id) ? StyleOf(id).marks : 0;
}

QImage DrawWaitCursorFrame(int id, int frame)
{
    if (!IsWaitCursor(id))
        return {};
    const TRingStyle style = StyleOf(id);
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // All marks are drawn relative to the image centre and rotated about it, so the hot spot stays
    // the ring's middle.
    painter.translate(kHotSpot);
    for (int mark = 0; mark < style.marks; ++mark) {
        // The mark at the frame's position is solid; those behind it fade out.
        const int behind = (frame - mark + style.marks) % style.marks;
        QColor color = style.color;
        color.setAlphaF(1.0 - 0.75 * behind / (style.marks - 1));
        painter.save();
        painter.rotate(360.0 * mark / style.marks);
        if (style.bars) {
            painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -7), QPointF(0, -13));
        } else {
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(color);
            painter.drawEllipse(QPointF(0, -11), 3.5, 3.5);
        }
        painter.restore();
    }
    return image;
}

TWaitCursors::TWaitCursors()
{
    for (int id = kWaitCursorFirstId; id <= kWaitCursorLastId; ++id) {
        TAnimatedCursor cursor;
        for (int frame = 0; frame < WaitCursorFrameCount(id); ++frame)
            cursor.frames.append(QCursor(QPixmap::fromImage(DrawWaitCursorFrame(id, frame)), kHotSpot.x(), kHotSpot.y()));
        // Integer division gives 125 ms for the 8-mark rings and 83 ms for the 12-mark rings, so
        // each turn takes about one second.
        cursor.frameMs = 1000 / WaitCursorFrameCount(id);
        m_cursors.insert(id, cursor);
    }
}

const TAnimatedCursor* TWaitCursors::Cursor(int id) const
{
    auto found = m_cursors.constFind(id);
    return found == m_cursors.constEnd() ? nullptr : &found.value();
}

} // namespace qn
