#include "capture/video_memory.hpp"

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

PlaneStore::PlaneStore(platform::InputFile& input) {
  for (platform::Block& half : halves_) {
    half = platform::obtain_block(half_size);
    input.read(half.get(), half_size);
  }
}

void Picture::row(std::uint16_t y, std::uint8_t* out) const {
  for (std::uint16_t x = 0; x < geometry_.width; ++x) out[x] = pixel(x, y);
}

}  // namespace capture
