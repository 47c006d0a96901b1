// The variable-width LZW compressor of GIF, for 8-bit pixels, writing GIF data sub-blocks.
//
// Codes:   0..255 the single bytes, 256 clear, 257 end of information, 258..4095 strings.
// Widths:  9 bits at first; one more once the entry 2^w has been assigned (N passes 2^w),
//          up to 12. The moment entry 4095 is assigned, a clear code goes out at 12 bits and
//          the table starts again at 9 bits. The end code goes out at the width of the last
//          data code.
// Packing: codes least-significant bit first into bytes, bytes into sub-blocks of a count byte
//          and 254 data bytes (the last one shorter), then one zero-length sub-block:
//
//            [254][254 data bytes] ... [n][n data bytes] [0]
//
// The string table is a hash of 8192 slots, program-wide: a string (code, byte) has the slot
// picked by a multiplicative hash of code << 8 | byte, or the next free one after it, and the
// slot holds that key and the string's code. At most 3838 strings are live, so the table never
// fills past 47%; it is emptied at every clear code. In 32 KB it stays in the cache. It finds the
// one code that a scan of the table finds, since no string is entered twice.
//
// One encoder works at a time: all share the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/byte_sink.hpp"

namespace gif {

class LzwEncoder {
 public:
  static constexpr std::uint16_t clear_code = 256;
  static constexpr std::uint16_t end_code = 257;

  explicit LzwEncoder(platform::ByteSink& out) : out_(out) {}
  void start();
  void add(const std::uint8_t* pixels, std::size_t count);
  void finish();

 private:
  static constexpr unsigned none = 0xFFFF;
  static constexpr unsigned first_string = 258;
  static constexpr unsigned block_data = 254;

  void enter(std::uint32_t key, unsigned slot, unsigned code);
  void emit(unsigned code);
  void put_byte(std::uint8_t byte) {
    block_[++count_] = byte;
    if (count_ == block_data) write_block();
  }
  void write_block();
  void restart_table();

  platform::ByteSink& out_;
  unsigned width_ = 9, next_ = first_string, limit_ = 512, current_ = none;
  std::uint32_t bits_ = 0;  // pending bits, lowest first
  unsigned pending_ = 0;    // how many
  std::array<std::uint8_t, 1 + block_data> block_{};
  unsigned count_ = 0;
};

}  // namespace gif
