/*
 * Converts between long double and the 10-byte extended layout. The 64-bit mantissa with its
 * explicit integer bit goes little-endian into bytes 0..7; the 15-bit biased exponent, with the
 * sign in its top bit, goes into bytes 8..9. NaN and infinity use the all-ones exponent. Values
 * whose exponent reaches zero or below are stored shifted right with exponent 0.
 */
#include "wire/extended80.h"

#include <cmath>
#include <cstdint>

namespace qn {

namespace {
constexpr int kBias = 16383;
constexpr int kMaxExponent = 0x7FFF;
} // namespace

void EncodeExtended(long double value, unsigned char out[kExtendedSize])
{
    std::uint64_t mantissa = 0;
    int exponent = 0;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        // Integer bit plus the top fraction bit; the sign still comes from signbit.
        mantissa = 0xC000000000000000ULL;
        exponent = kMaxExponent;
    } else if (std::isinf(value)) {
        mantissa = 0x8000000000000000ULL;
        exponent = kMaxExponent;
    } else if (value != 0) {
        int binaryExponent = 0;
        // frexpl gives [0.5, 1); scaling by 2^64 is exact for any long double of at most
        // 64 mantissa bits, so the integer holds every bit of the value.
        const long double fraction = std::frexp(std::fabs(value), &binaryExponent);
        mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
        // fraction * 2^binaryExponent is the value and bit 63 of the mantissa has the weight
        // 2^(binaryExponent - 1). Example: 1.0 gives fraction 0.5 and binaryExponent 1, so the
        // mantissa is 0x8000000000000000 and the exponent is 16383.
        exponent = binaryExponent + kBias - 1;
        if (exponent <= 0) { // denormal in the extended format
            const int shift = 1 - exponent;
            // Shifting a 64-bit value by 64 or more is undefined, so such values become 0.
            mantissa = shift >= 64 ? 0 : mantissa >> shift;
            exponent = 0;
        }
    }
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(mantissa >> (8 * i));
    const unsigned top = static_cast<unsigned>(exponent) | (negative ? 0x8000u : 0u);
    out[8] = static_cast<unsigned char>(top);
    out[9] = static_cast<unsigned char>(top >> 8);
}

long double DecodeExtended(const unsigned char in[kExtendedSize])
{
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | in[i];
    const unsigned top = in[8] | (static_cast<unsigned>(in[9]) << 8);
    const bool negative = (top & 0x8000u) != 0;
    const int exponent = static_cast<int>(top & 0x7FFFu);
    long double result = 0;
    if (exponent == kMaxExponent) {
        // Shifting out the integer bit leaves only the fraction: zero means infinity, anything
        // else NaN.
        result = (mantissa << 1) == 0 ? HUGE_VALL : NAN;
    } else {
        // value = mantissa * 2^(exponent - 16383 - 63), with exponent 0 weighed like 1 for
        // denormals. Example: 1.0 is 2^63 * 2^-63.
        const int scale = (exponent == 0 ? 1 : exponent) - kBias - 63;
        result = std::ldexp(static_cast<long double>(mantissa), scale);
    }
    return negative ? -result : result;
}

} // namespace qn
