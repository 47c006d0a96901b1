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

  // What the compression is chosen by, counted on the pixels before packing: fewer than half the
  // pixels repeat the one on their left, a smooth picture, not a drawn one.
  bool smooth() const { return 2 * repeats_ < std::uint64_t{width_} * height_; }

 private:
  void gather(const capture::Picture& picture);
  void pack();

  std::uint16_t width_, height_;
  platform::Block bytes_;
  unsigned highest_index_ = 0, bit_depth_ = 8;
  std::size_t row_size_;
  std::uint64_t repeats_ = 0;
};

}  // namespace png
