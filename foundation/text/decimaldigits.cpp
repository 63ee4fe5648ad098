/*
 * Turns a finite double into its decimal significant digits and a decimal exponent, and rounds
 * those digits in place. The float formatter builds its texts from these digits.
 */
#include "foundation/text/decimaldigits.h"

#include <cmath>
#include <charconv>
#include <cstdlib>

namespace qn {

TDecimalDigits TDecimalDigits::of(double value)
{
    TDecimalDigits d;
    // signbit also marks -0.0 as negative. Zero returns with no digits.
    d.negative = std::signbit(value);
    if (value == 0)
        return d;
    char buf[40];
    // 18 significant digits, correctly rounded from the binary value: "d.ddd...e+XX"
    // (to_chars ignores the process locale).
    const auto result = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 17);
    *result.ptr = '\0';
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    }
    // "1.5e+02" gives digits "15" and exponent 3, that is 0.15 × 10^3.
    d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (d.digits.endsWith('0'))
        d.digits.chop(1);
    return d;
}

void TDecimalDigits::roundToDigits(int count)
{
    if (count >= digits.size())
        return;
    if (count < 0) {
        digits.clear();
        return;
    }
    // Example: "1996" kept to 2 digits gives "19", and the dropped 9 rounds it up to "20", which
    // trims to "2". "999" kept to 1 digit carries past the front and becomes "1" with the exponent
    // raised by one.
    const bool up = digits[count] >= '5';
    digits.truncate(count);
    if (up) {
        int i = count - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            digits[i] = char(digits[i] + 1);
        } else {
            digits.prepend('1');
            ++exponent;
        }
    }
    while (digits.endsWith('0'))
        digits.chop(1);
}

} // namespace qn
