/*
 * Keeps pictures of one fixed size, converted to premultiplied ARGB, and draws them by index.
 */
#include "uikit/imagelist.h"

#include <QPainter>

namespace qn {

// Sizes below 1 become 1, so add() never scales to an empty image.
TImageList::TImageList(int width, int height)
    : m_width(qMax(1, width))
    , m_height(qMax(1, height))
{
}

int TImageList::add(const QImage& image)
{
    const QImage fitted = image.size() == QSize(m_width, m_height)
        ? image
        : image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.append(fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return count() - 1;
}

void TImageList::draw(QPainter& painter, int x, int y, int index) const
{
    // An index out of range draws nothing.
    if (index >= 0 && index < count())
        painter.drawImage(x, y, m_images.at(index));
}

} // namespace qn
