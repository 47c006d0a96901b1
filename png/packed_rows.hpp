// The picture's colour indices as PNG rows: each packed as tightly as the highest index used
// allows (8, 4, 2 or 1 bits a pixel, the leftmost pixel in the byte's high bits), unfiltered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "capture/video_memory.hpp"
#include "platform/memory.hpp"

namespace png {

class PackedRows {
 public:
  explicit PackedRows(const capture::Picture& picture);

  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }
  unsigned highest_index() const { return highest_index_; }
  unsigned bit_depth() const { return bit_depth_; }
  // Bytes of one packed row.
  std::size_t row_size() const { return row_size_; }
  const unsigned char* row(std::uint16_t y) const { return bytes_.get() + y * row_size_; }

  // What the compression is chosen by, counted on the pixels before packing: the colours used,
  // and the pixels equal to the one on their left.
  unsigned colours() const { return colours_; }
  std::uint64_t repeats() const { return repeats_; }

 private:
  void gather(const capture::Picture& picture);
  void pack();

  std::uint16_t width_, height_;
  platform::Block bytes_;
  unsigned highest_index_ = 0, bit_depth_ = 8, colours_ = 0;
  std::size_t row_size_;
  std::uint64_t repeats_ = 0;
};

}  // namespace png
