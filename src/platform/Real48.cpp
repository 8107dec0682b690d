/*
 * Converts between the 6-byte real and double by working on the bits: the exponent changes its
 * bias and the fraction moves by the 13 bits in which the two formats differ. Widening is exact;
 * narrowing has to round, and that can carry into the exponent.
 */
#include "platform/Real48.h"

#include <bit>
#include <cmath>

namespace {
constexpr int kBias48 = 129;
constexpr int kBias64 = 1023;
constexpr int kFractionBits48 = 39;
constexpr int kFractionBits64 = 52;
constexpr int kShift = kFractionBits64 - kFractionBits48;
constexpr uint64_t kFractionMask48 = (uint64_t(1) << kFractionBits48) - 1;
} // namespace

double real48ToDouble(const Real48Bytes &b)
{
    if (b[0] == 0) return 0.0;
    uint64_t fraction = 0;
    // Byte 5 goes in first and ends on top, which puts the sign at bit 39, just above the
    // fraction.
    for (int i = 5; i >= 1; --i)
        fraction = (fraction << 8) | b[size_t(i)];
    const uint64_t sign = (fraction >> kFractionBits48) & 1;
    fraction &= kFractionMask48;
    // Exponents 1..255 of the 6-byte real lie well inside the normal range of a double.
    const uint64_t exponent = uint64_t(int(b[0]) - kBias48 + kBias64);
    return std::bit_cast<double>(
        (sign << 63) | (exponent << kFractionBits64) | (fraction << kShift));
}

std::optional<Real48Bytes> doubleToReal48(double value)
{
    if (!std::isfinite(value)) return std::nullopt;
    Real48Bytes out {};
    // Negative zero ends here too and loses its sign.
    if (value == 0.0) return out;
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // Below half the smallest 6-byte real the nearest value is zero; up to the smallest one it
    // is that one (the format has no subnormals).
    const double smallest = std::ldexp(1.0, 1 - kBias48);
    if (magnitude < smallest) {
        if (magnitude <= smallest / 2) return out;
        out[0] = 1;
        out[5] = negative ? 0x80 : 0;
        return out;
    }
    const uint64_t bits = std::bit_cast<uint64_t>(magnitude);
    int exponent = int(bits >> kFractionBits64) - kBias64 + kBias48;
    uint64_t fraction = bits & ((uint64_t(1) << kFractionBits64) - 1);
    // The 13 bits that will be cut off; half of their range is 4096.
    const uint64_t rest = fraction & ((uint64_t(1) << kShift) - 1);
    const uint64_t half = uint64_t(1) << (kShift - 1);
    fraction >>= kShift;
    if (rest > half || (rest == half && (fraction & 1))) ++fraction;
    // Rounding up a fraction of all ones carries: the value becomes the next power of two.
    if (fraction > kFractionMask48) {
        fraction = 0;
        ++exponent;
    }
    // Tested after the carry, which can lift 255 to 256.
    if (exponent > 255) return std::nullopt;
    out[0] = uint8_t(exponent);
    for (size_t i = 1; i <= 5; ++i) {
        out[i] = uint8_t(fraction & 0xFF);
        fraction >>= 8;
    }
    if (negative) out[5] |= 0x80;
    return out;
}

bool FitsReal48(double value)
{
    return doubleToReal48(value).has_value();
}
