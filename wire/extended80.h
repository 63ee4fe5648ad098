#pragma once

namespace qn {

// The 10-byte x87 extended float of tagged value streams (little-endian: 8 bytes mantissa
// with explicit integer bit, then sign and 15-bit exponent). Written out by hand so that the
// format does not depend on what long double is on the build machine.
constexpr int kExtendedSize = 10;

void EncodeExtended(long double value, unsigned char out[kExtendedSize]);
long double DecodeExtended(const unsigned char in[kExtendedSize]);

} // namespace qn
