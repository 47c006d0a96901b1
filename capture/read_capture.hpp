// A capture read from its bytes: the verdict on them and, for a capture that gives a picture, the
// picture's layout, size, colours and planes. Pure: no file, no console, no end of the process;
// the programs, the page and the image viewers all judge captures here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "capture/format.hpp"
#include "capture/video_memory.hpp"
#include "platform/memory.hpp"

namespace capture {

// What the bytes are, in the order the checks are made.
enum class Verdict {
  picture,             // a capture that gives a picture
  not_a_capture,       // no "QZ" signature, or shorter than the 4-byte header
  newer_version,       // version above 0x0100
  truncated,           // ends inside the register block
  unsupported_layout,  // Chain 4 without Odd/Even Disable
  no_width,            // the Offset register is 0
  out_of_memory,       // the planes of a short capture could not be padded
};

// Whether the 4-byte header names a capture of a version that is read: the verdict is then on
// what follows it.
inline bool header_accepted(Verdict verdict) {
  return verdict != Verdict::not_a_capture && verdict != Verdict::newer_version;
}

struct Colour {
  std::uint8_t red, green, blue;  // 0..63
};
using Colours = std::array<Colour, colour_count>;

// The table as 8-bit red, green, blue, each 6-bit value x 4 (0..63 become 0..252): the GIF's
// colour table, the PNG's palette and the colours of the viewers' pictures.
std::array<std::uint8_t, 3 * colour_count> rgb_bytes(const Colours& colours);

// Memory from platform::allocate(), given back to platform::release().
struct Release {
  void operator()(std::uint8_t* block) const { platform::release(block); }
};
using Pixels = std::unique_ptr<std::uint8_t[], Release>;

struct Capture {
  Verdict verdict = Verdict::not_a_capture;
  unsigned version = 0;  // from newer_version on
  Registers registers;   // from unsupported_layout on
  Layout layout = Layout::unsupported;
  Geometry geometry;
  bool short_file = false;  // ends before its last plane: the rest is read as zeros (colour 0)
  Colours colours{};
  const std::uint8_t* planes = nullptr;  // 4 x 65536 bytes, by read_capture() alone
  Pixels padded_planes;                  // their copy, for bytes shorter than a whole capture

  Picture picture() const { return {layout, geometry, planes}; }
};

// The verdict, version, registers, layout, geometry and colours of the capture whose first bytes
// are `bytes`, of a file `file_size` bytes long. Bytes past the end of `bytes` are read as zeros,
// as a short file reads; `file_size` alone decides what is truncated, so that a caller may pass a
// buffer padded with zeros. Nothing is allocated.
Capture examine_capture(std::span<const std::uint8_t> bytes, std::uint64_t file_size);
inline Capture examine_capture(std::span<const std::uint8_t> bytes) {
  return examine_capture(bytes, bytes.size());
}

// examine_capture(), and the planes for a capture that gives a picture: inside `bytes` when they
// hold a whole capture (they must then outlive the result), else in a copy padded with zeros.
Capture read_capture(std::span<const std::uint8_t> bytes, std::uint64_t file_size);
inline Capture read_capture(std::span<const std::uint8_t> bytes) {
  return read_capture(bytes, bytes.size());
}

// The picture's colour indices, width x height, top row first; empty when out of memory.
Pixels picture_indices(const Capture& capture);

}  // namespace capture
