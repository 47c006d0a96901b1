// The picture behind a capture: the VGA's four 64 KB planes, laid out as the adapter's Memory Mode
// register says, and as wide as its CRT Offset register says.
#pragma once

#include <array>
#include <cstdint>

#include "platform/file_stream.hpp"
#include "platform/memory.hpp"

namespace capture {

constexpr unsigned register_block_size = 61;

struct Registers {
  std::array<std::uint8_t, register_block_size> bytes{};
  std::uint8_t line_offset() const { return bytes[20]; }  // CRT controller index 13h
  std::uint8_t memory_mode() const { return bytes[30]; }  // sequencer index 04h
};

// Chain 4 (bit 3) with Odd/Even Disable (bit 2) is the linear 256-colour mode; Chain 4 alone is
// not handled; without Chain 4 the planes are read as four interleaved columns.
enum class Layout { chained, unchained, unsupported };
Layout classify(const Registers& registers);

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

// The four planes as eight 32 KB halves, in file order: plane 0 low, plane 0 high, plane 1 low...
using PlaneHalves = std::array<const std::uint8_t*, 8>;

// The halves read from a capture file. A store exists only loaded: it is read from the file as it
// is made.
class PlaneStore {
 public:
  static constexpr unsigned half_size = 32768;
  explicit PlaneStore(platform::InputFile& input);
  PlaneStore(const PlaneStore&) = delete;
  PlaneStore& operator=(const PlaneStore&) = delete;
  ~PlaneStore() {
    for (platform::Block& half : halves_) half.reset();  // given back in the order obtained
  }
  std::uint8_t fetch(unsigned plane, std::uint16_t offset) const {
    return halves_[(plane % 4) * 2 + (offset >> 15)][offset & 0x7FFF];
  }
  PlaneHalves halves() const;

 private:
  std::array<platform::Block, 8> halves_;
};

// The picture over the halves of a plane store, or over halves held elsewhere (in memory).
class Picture {
 public:
  Picture(Layout layout, Geometry geometry, const PlaneHalves& halves)
      : layout_(layout), geometry_(geometry), halves_(halves) {}
  Picture(Layout layout, Geometry geometry, const PlaneStore& planes)
      : Picture(layout, geometry, planes.halves()) {}
  Geometry geometry() const { return geometry_; }
  std::uint8_t pixel(std::uint16_t x, std::uint16_t y) const {
    const Location at = locate(layout_, geometry_.width, x, y);
    return halves_[(at.plane % 4) * 2 + (at.offset >> 15)][at.offset & 0x7FFF];
  }
  // Row y, left to right, into `out` (geometry().width bytes): the same bytes as pixel(x, y).
  void row(std::uint16_t y, std::uint8_t* out) const;

 private:
  Layout layout_;
  Geometry geometry_;
  PlaneHalves halves_;
};

}  // namespace capture
