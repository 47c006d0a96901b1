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

// One row's pixels of `depth` bits, 8 / depth to a byte, the leftmost in the highest bits; a last
// byte that the row does not fill has its low bits 0.
template <unsigned depth>
void pack_row(const unsigned char* pixels, std::size_t width, unsigned char* packed) {
  constexpr unsigned per_byte = 8 / depth;
  std::size_t x = 0;
  for (; x + per_byte <= width; x += per_byte) {
    unsigned byte = 0;
    for (unsigned k = 0; k < per_byte; ++k) byte = byte << depth | pixels[x + k];
    *packed++ = static_cast<unsigned char>(byte);
  }
  if (x == width) return;
  unsigned byte = 0;
  for (unsigned k = 0; k < per_byte; ++k)
    byte = byte << depth | (x + k < width ? pixels[x + k] : 0);
  *packed = static_cast<unsigned char>(byte);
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
    for (std::uint16_t x = 0; x < width_; ++x) used[pixels[x]] = true;
    unsigned repeats = 0;  // a loop of its own, which the compiler does many pixels at a time
    for (std::uint16_t x = 1; x < width_; ++x) repeats += pixels[x] == pixels[x - 1];
    repeats_ += repeats;
  }
  for (unsigned index = 0; index < used.size(); ++index) {
    if (used[index]) highest_index_ = index;
  }
}

void PackedRows::pack() {
  const std::size_t unpacked = width_;
  row_size_ = (unpacked * bit_depth_ + 7) / 8;
  auto* const pack = bit_depth_ == 1 ? pack_row<1> : bit_depth_ == 2 ? pack_row<2> : pack_row<4>;
  for (std::uint16_t y = 0; y < height_; ++y) {
    pack(bytes_.get() + y * unpacked, unpacked, bytes_.get() + y * row_size_);
  }
}

}  // namespace png
