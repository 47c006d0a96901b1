// A whole GIF87a file around LZW data, put together here field by field, for the tests' own
// expectations and for handing code streams to giflib.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace testing_support {

inline std::vector<std::uint8_t> gif_file(unsigned width, unsigned height,
                                          const std::array<std::uint8_t, 768>& colour_table,
                                          const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> file;
  // Byte by byte: GCC 12 at -O3 takes a vector's insert of a short list for an overrun.
  auto put = [&file](std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) file.push_back(byte);
  };
  auto put16 = [&put](unsigned value) { put({std::uint8_t(value), std::uint8_t(value >> 8)}); };
  put({'G', 'I', 'F', '8', '7', 'a'});
  put16(width);
  put16(height);
  put({0x97, 0, 0});  // 256-entry global table, background 0, no aspect
  file.insert(file.end(), colour_table.begin(), colour_table.end());
  put({0x2C, 0, 0, 0, 0});  // image at left 0, top 0
  put16(width);
  put16(height);
  put({0x07, 8});  // no local table, not interlaced; code size 8
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(0x3B);
  return file;
}

}  // namespace testing_support
