// Base-2 logarithms in integers alone, so that every system (and the page) makes the same choice
// from them.
#pragma once

#include <bit>
#include <cstdint>

namespace png {

// log2(n) x 65536 for n > 0: the whole part from the highest bit set, the fraction bit by bit by
// squaring the number scaled into [1, 2) with 30 fraction bits.
inline std::uint64_t log2_fixed(std::uint32_t n) {
  const unsigned whole = static_cast<unsigned>(std::bit_width(n)) - 1;
  std::uint64_t x = whole <= 30 ? std::uint64_t{n} << (30 - whole) : std::uint64_t{n} >> 1;
  std::uint64_t result = std::uint64_t{whole} << 16;
  for (unsigned bit = 15; bit < 16; --bit) {
    x = x * x >> 30;
    if (x >= std::uint64_t{2} << 30) {
      x >>= 1;
      result |= std::uint64_t{1} << bit;
    }
  }
  return result;
}

}  // namespace png
