/*
 * Two in-place filters for cover pictures: GreyscaleImage moves each pixel toward its own grey and
 * keeps amount/255 of its colour, while TintImage paints white over the image with amount as the
 * alpha. Both clamp amount to 0..255.
 */
#include "uikit/overlay/imagefilters.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qn {
namespace {

int Faded(int channel, int grey, int amount)
{
    // Channel 200, grey 100 and amount 128 give 100 + round(50.2) = 150.
    return grey + int(std::nearbyint((channel - grey) / 255.0 * amount));
}

} // namespace

void GreyscaleImage(QImage& image, int amount)
{
    amount = std::clamp(amount, 0, 255);
    image = image.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* pixel = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, pixel += 3) {
            const int grey = (77 * pixel[0] + 150 * pixel[1] + 28 * pixel[2]) / 256;
            for (int c = 0; c < 3; ++c)
                pixel[c] = uchar(Faded(pixel[c], grey, amount));
        }
    }
}

void TintImage(QImage& image, int amount)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(image.rect(), QColor(255, 255, 255, std::clamp(amount, 0, 255)));
}

} // namespace qn
