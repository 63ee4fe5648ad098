#pragma once

#include <QByteArray>

namespace qn {

// A finite double as decimal digits: value = 0.d1d2d3... * 10^exponent, with at most 18
// significant digits, no trailing zeros; zero has no digits.
struct TDecimalDigits {
    QByteArray digits; // '0'..'9'
    int exponent = 0;
    bool negative = false;

    static TDecimalDigits of(double value);
    // Rounds half away from zero so that at most `count` significant digits remain
    // (count <= 0 keeps nothing unless the first dropped digit rounds up to one).
    void roundToDigits(int count);
    // Rounds to `decimals` digits after the decimal point.
    void roundToDecimals(int decimals) { roundToDigits(exponent + decimals); }
    bool isZero() const { return digits.isEmpty(); }
};

} // namespace qn
