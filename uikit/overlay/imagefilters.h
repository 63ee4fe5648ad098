#pragma once

class QImage;

namespace qn {

// Fades the colours toward grey: grey g = (77 red + 150 green + 28 blue) / 256, each channel
// c becomes g + round((c - g) / 255 * amount). Amount 0 gives pure grey, 255 changes nothing.
// The image becomes 24-bit RGB.
void GreyscaleImage(QImage& image, int amount);

// Lays white over the image with a constant alpha of amount (0..255).
void TintImage(QImage& image, int amount);

} // namespace qn
