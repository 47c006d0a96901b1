// A capture's picture in memory, from the capture's bytes alone: no file, no console, no end of
// the process. What the image viewers' skins (the GdkPixbuf loader, the Qt image plugin) read,
// with the very decisions of the programs' opening sequence, which shares them from here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "capture/video_memory.hpp"
#include "platform/memory.hpp"

namespace capture {

struct Colour {
  std::uint8_t red, green, blue;  // 0..63
};
using ColourTable = std::array<Colour, 256>;

// The table as 8-bit red, green, blue, each 6-bit value x 4 (0..63 become 0..252): the GIF's
// colour table, the PNG's palette and the colours of the picture in memory.
std::array<unsigned char, 768> rgb_bytes(const ColourTable& table);

// Why a capture gives no picture.
enum class Refusal {
  none,
  not_a_capture,       // no "QZ" signature, or shorter than the 4-byte header
  newer_version,       // version above 0x0100
  truncated,           // ends inside the register block
  unsupported_layout,  // Chain 4 without Odd/Even Disable
  no_width,            // the Offset register is 0
  out_of_memory,
};

// The words that follow the capture's name in the programs' lines ("is truncated."); for
// unsupported_layout and out_of_memory, a sentence of the viewers' own.
std::string_view refusal_text(Refusal refusal);

// The capture header's verdict: not_a_capture, newer_version or none.
Refusal judge_header(std::span<const std::uint8_t, 4> header);

// The register block's verdict: unsupported_layout, no_width or none, with the layout and the
// geometry the picture then has.
struct Shape {
  Layout layout = Layout::unsupported;
  Geometry geometry;
};
Refusal judge_registers(const Registers& registers, Shape& shape);

// Memory of the picture in memory, from platform::allocate(), given back to platform::release().
struct Release {
  void operator()(std::uint8_t* block) const { platform::release(block); }
};
using Pixels = std::unique_ptr<std::uint8_t[], Release>;

struct MemoryPicture {
  Refusal refusal = Refusal::none;
  Shape shape;
  std::array<unsigned char, 768> rgb{};  // 256 x (red, green, blue), the 6-bit values x 4
  Pixels indices;                        // width x height colour indices, top row first
};

// The picture of the capture held in `bytes` (only the first 262977 are used). A capture shorter
// than that is used as far as it goes, the rest read as zeros, as the programs read a short file.
MemoryPicture picture_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace capture
