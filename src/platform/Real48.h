#pragma once
// The 6-byte real of the stored records: byte 0 the exponent (bias 129, 0 means zero), bytes 1-5
// a 39-bit fraction with an implied leading 1, least significant byte first, and the sign in the
// top bit of byte 5. Every such value is exactly a double; the way back rounds to nearest, ties
// to even, and refuses what the format cannot hold (NaN, infinities, magnitudes above about
// 1.7e38) rather than writing a wrong number.

#include <array>
#include <cstdint>
#include <optional>

using Real48Bytes = std::array<uint8_t, 6>;

double real48ToDouble(const Real48Bytes &bytes);
std::optional<Real48Bytes> doubleToReal48(double value);
// Whether a stored 6-byte real can hold the value; for checking outside input where it is read,
// before anything of it is stored.
bool FitsReal48(double value);
