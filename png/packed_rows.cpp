#include "png/packed_rows.hpp"

#include <array>

namespace png {
namespace {

// The fewest bits a pixel of PNG's palette depths (1, 2, 4, 8) that hold `index`.
unsigned bit_depth_for(unsigned index) {
  if (index < 2) return 1;
  if (index < 4) return 2;
  if (index < 16) return 4;
  return 8;
}

}  // namespace

// The rows are gathered one byte a pixel into a block of W x H bytes, then packed within the same
// block: a packed byte never lies after the first pixel it takes, so the block is read ahead of
// where it is written.
PackedRows::PackedRows(const capture::Picture& picture)
    : width_(picture.geometry().width),
      height_(picture.geometry().height),
      bytes_(platform::obtain_block(std::size_t{width_} * height_)),
      row_size_(width_) {
  gather(picture);
  bit_depth_ = bit_depth_for(highest_index_);
  if (bit_depth_ < 8) pack();
}

void PackedRows::gather(const capture::Picture& picture) {
  std::array<bool, 256> used{};
  for (std::uint16_t y = 0; y < height_; ++y) {
    unsigned char* pixels = bytes_.get() + y * std::size_t{width_};
    picture.row(y, pixels);
    used[pixels[0]] = true;
    for (std::uint16_t x = 1; x < width_; ++x) {
      used[pixels[x]] = true;
      repeats_ += pixels[x] == pixels[x - 1];
    }
  }
  for (unsigned index = 0; index < used.size(); ++index) {
    if (!used[index]) continue;
    ++colours_;
    highest_index_ = index;
  }
}

void PackedRows::pack() {
  const unsigned per_byte = 8 / bit_depth_;
  const std::size_t unpacked = width_;
  row_size_ = (unpacked + per_byte - 1) / per_byte;
  for (std::uint16_t y = 0; y < height_; ++y) {
    const unsigned char* pixels = bytes_.get() + y * unpacked;
    unsigned char* packed = bytes_.get() + y * row_size_;
    for (std::size_t i = 0; i < row_size_; ++i) {
      unsigned byte = 0;
      for (unsigned k = 0; k < per_byte; ++k) {
        const std::size_t x = i * per_byte + k;
        const unsigned pixel = x < unpacked ? pixels[x] : 0;
        byte |= pixel << (8 - bit_depth_ * (k + 1));
      }
      packed[i] = static_cast<unsigned char>(byte);
    }
  }
}

}  // namespace png
