#include "capture/video_memory.hpp"

#include <algorithm>

namespace capture {

Layout classify(const Registers& registers) {
  switch (registers.memory_mode() & 0x0C) {
    case 0x0C:
      return Layout::chained;
    case 0x08:
      return Layout::unsupported;
    default:
      return Layout::unchained;
  }
}

bool text_mode(const Registers& registers) {
  return (registers.memory_mode() & 0x0C) == 0;
}

Geometry geometry(const Registers& registers, Layout layout) {
  const unsigned width = 8u * registers.line_offset();
  if (width == 0) return {};
  const unsigned long memory = layout == Layout::chained ? 65536ul : 262144ul;
  return {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(memory / width)};
}

Location locate(Layout layout, std::uint16_t width, std::uint16_t x, std::uint16_t y) {
  if (layout == Layout::chained) {
    // Chain 4: the linear address A picks plane A mod 4, and within the plane bits 14..15 of A
    // take the place of bits 0..1.
    const auto address = static_cast<std::uint16_t>(y * width + x);
    return {x % 4u, static_cast<std::uint16_t>((address & 0xFFFC) + ((address & 0xC000) >> 14))};
  }
  // Unchained: four pixels side by side share one offset, one in each plane.
  return {x % 4u, static_cast<std::uint16_t>(width / 4 * y + x / 4)};
}

// In both layouts the four pixels 4k..4k+3 of a row lie at one offset, in planes 0..3 (the width
// is a multiple of 8, so a chain-4 row starts at an address divisible by 4). Unchained, the
// offset goes up by 1 from group to group and wraps at 64 KB; chain-4, by 4, with address bits
// 14..15 as bits 0..1. Row y is copied in runs of groups that stay inside one 16 KB quarter of
// the addresses (chain-4) or below the wrap (unchained), so that within a run the offset simply
// steps.
void Picture::row(std::uint16_t y, std::uint8_t* out) const {
  const bool chained = layout_ == Layout::chained;
  const unsigned step = chained ? 4 : 1;
  unsigned groups = geometry_.width / 4;
  unsigned address = chained ? y * geometry_.width : geometry_.width / 4 * y;  // of group 0
  while (groups > 0) {
    address &= 0xFFFF;
    const unsigned offset = chained ? (address & 0xFFFC) | address >> 14 : address;
    const unsigned run_end = chained ? (address | 0x3FFF) + 1 : 0x10000;
    const unsigned run = std::min(groups, (run_end - address + step - 1) / step);
    const std::uint8_t* p0 = planes_ + offset;
    const std::uint8_t* p1 = p0 + plane_size;
    const std::uint8_t* p2 = p1 + plane_size;
    const std::uint8_t* p3 = p2 + plane_size;
    for (unsigned k = 0, at = 0; k < run; ++k, at += step, out += 4) {
      out[0] = p0[at];
      out[1] = p1[at];
      out[2] = p2[at];
      out[3] = p3[at];
    }
    groups -= run;
    address += run * step;
  }
}

}  // namespace capture
