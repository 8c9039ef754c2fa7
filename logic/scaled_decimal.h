#pragma once

#include <cstdint>

// The long double nearest to mantissa × 10^exponent, ties to even, for any exponent: exact
// integer arithmetic decides the rounding, so that it is right in every binary format the
// program is built for (x87's 64-bit significand, binary128 under WebAssembly). Past the format's
// range it is infinity, below half its smallest subnormal zero.
long double ScaledDecimal(std::uint64_t mantissa, std::int64_t exponent);
