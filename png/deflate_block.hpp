// Deflate's blocks: the symbols of a parse (literal bytes, and matches of a length at a distance),
// what a block of them costs under the dynamic code made for it, and its bits, written lowest bit
// first with the code lengths of both codes before the data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace png {

inline constexpr unsigned min_match = 3, max_match = 258;
inline constexpr unsigned end_of_block = 256;
inline constexpr unsigned litlen_symbols = 286, distance_symbols = 30;

// A literal byte (distance 0, the byte in `length`) or a match.
struct Symbol {
  std::uint16_t length;
  std::uint16_t distance;
};

// How often each symbol of a block is used, the end of the block once.
struct Counts {
  std::array<std::uint32_t, litlen_symbols> litlen{};
  std::array<std::uint32_t, distance_symbols> distance{};
};
Counts counts_of(const Symbol* symbols, std::size_t count);

// The code of each length (0 to 28: symbol 257 on), and of each distance (0 to 29): of d - 1
// below 256, else of 256 plus (d - 1) >> 7, since every code from 257 on spans a whole number of
// 128s.
struct CodeOf {
  std::array<std::uint8_t, max_match + 1> length;
  std::array<std::uint8_t, 512> distance;
};
extern const CodeOf code_of;

inline unsigned length_code(unsigned length) {
  return code_of.length[length];
}
inline unsigned distance_code(unsigned distance) {
  return distance <= 256 ? code_of.distance[distance - 1]
                         : code_of.distance[256 + ((distance - 1) >> 7)];
}
unsigned length_extra_bits(unsigned code);
unsigned distance_extra_bits(unsigned code);

// The bits of a block of these counts under the dynamic code made for them, its header with it.
std::uint64_t dynamic_bits(const Counts& counts);

class BitWriter {
 public:
  explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}
  void put(std::uint32_t bits, unsigned count) {
    buffer_ |= std::uint64_t{bits} << pending_;
    pending_ += count;
    while (pending_ >= 8) {
      out_.push_back(static_cast<unsigned char>(buffer_));
      buffer_ >>= 8;
      pending_ -= 8;
    }
  }
  // Fills the last byte with zeros.
  void finish() {
    if (pending_ > 0) out_.push_back(static_cast<unsigned char>(buffer_));
    buffer_ = 0;
    pending_ = 0;
  }

 private:
  std::vector<unsigned char>& out_;
  std::uint64_t buffer_ = 0;
  unsigned pending_ = 0;
};

// The block of `symbols`, under its dynamic code or the fixed one, whichever is shorter; `last`
// marks the stream's final block.
void write_block(BitWriter& out, const std::vector<Symbol>& symbols, bool last);

}  // namespace png
