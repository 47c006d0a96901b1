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
// The string table keeps, for each code, the code it extends (prefix) and the byte it appends
// (suffix). A string is looked up through a child index: slot (code << 8 | byte) remembers the
// last code made for that pair, which is the live one exactly when it lies below the next free
// code and its table entry still names that pair. It finds the same code as a scan of the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/byte_sink.hpp"

namespace gif {

class LzwEncoder {
 public:
  static constexpr std::uint16_t clear_code = 256;
  static constexpr std::uint16_t end_code = 257;

  explicit LzwEncoder(platform::ByteSink& out);
  void start();
  void add(const std::uint8_t* pixels, std::size_t count);
  void finish();

 private:
  static constexpr std::uint16_t none = 0xFFFF;
  static constexpr unsigned table_size = 4096;
  static constexpr unsigned block_data = 254;

  void add_pixel(std::uint8_t pixel);
  void emit(std::uint16_t code);
  void put_byte(std::uint8_t byte) {
    block_[++count_] = byte;
    if (count_ == block_data) write_block();
  }
  void write_block();
  void reset_table();

  platform::ByteSink& out_;
  std::array<std::uint16_t, table_size> prefix_{};
  std::array<std::uint8_t, table_size> suffix_{};
  std::vector<std::uint16_t> child_;  // table_size x 256 slots
  std::uint16_t width_ = 9, next_ = 258, limit_ = 512, current_ = none;
  std::uint32_t bits_ = 0;  // pending bits, lowest first
  unsigned pending_ = 0;    // how many
  std::array<std::uint8_t, 1 + block_data> block_{};
  unsigned count_ = 0;
};

}  // namespace gif
