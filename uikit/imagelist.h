#pragma once

#include <QImage>
#include <QList>

class QPainter;

namespace qn {

// A list of same-sized pictures addressed by index, as menus, lists and rich texts use them.
class TImageList
{
public:
    TImageList(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return int(m_images.size()); }

    // Adds a picture, scaled to the list's size when it differs; returns its index.
    int add(const QImage& image);
    const QImage& image(int index) const { return m_images.at(index); }
    void draw(QPainter& painter, int x, int y, int index) const;

private:
    int m_width;
    int m_height;
    QList<QImage> m_images;
};

} // namespace qn
