// The picture behind a capture: the VGA's four 64 KB planes, laid out as the adapter's Memory Mode
// register says, and as wide as its CRT Offset register says.
#pragma once

#include <cstdint>

#include "capture/format.hpp"

namespace capture {

// Chain 4 (bit 3) with Odd/Even Disable (bit 2) is the linear 256-colour mode; Chain 4 alone is
// not handled; without Chain 4 the planes are read as four interleaved columns.
enum class Layout { chained, unchained, unsupported };
Layout classify(const Registers& registers);

// Odd/Even addressing on (Memory Mode bit 2 clear) and no chain 4, as the text modes have it.
bool text_mode(const Registers& registers);

// Width = 8 x Offset register; height = the whole rows the layout's memory holds (64 KB chained,
// 256 KB unchained). A width of 0 gives a height of 0.
struct Geometry {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};
Geometry geometry(const Registers& registers, Layout layout);

// Where the adapter keeps pixel (x, y), in 16-bit address arithmetic.
struct Location {
  unsigned plane;
  std::uint16_t offset;
};
Location locate(Layout layout, std::uint16_t width, std::uint16_t x, std::uint16_t y);

// The picture over the four planes, held one after the other as in the file (4 x 65536 bytes).
class Picture {
 public:
  Picture(Layout layout, Geometry geometry, const std::uint8_t* planes)
      : layout_(layout), geometry_(geometry), planes_(planes) {}
  Layout layout() const { return layout_; }
  Geometry geometry() const { return geometry_; }
  std::uint8_t pixel(std::uint16_t x, std::uint16_t y) const {
    const Location at = locate(layout_, geometry_.width, x, y);
    return planes_[at.plane % 4 * plane_size + at.offset];
  }
  // Row y, left to right, into `out` (geometry().width bytes): the same bytes as pixel(x, y).
  void row(std::uint16_t y, std::uint8_t* out) const;

 private:
  Layout layout_;
  Geometry geometry_;
  const std::uint8_t* planes_;
};

}  // namespace capture
