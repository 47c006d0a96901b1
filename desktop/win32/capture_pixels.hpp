// A capture's picture as the Windows handlers show it: its size, its 256 colours as 8-bit RGB and
// one colour index a pixel. The one place these handlers reach the capture reader, so that they
// never depend on its types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace glt_windows {

// The most bytes a capture holds (header, registers, colours, four planes); later bytes are not
// read.
constexpr std::size_t capture_size_limit = 262977;  // capture::complete_size

enum class Verdict {
  shown,
  not_a_capture,  // no "QZ" signature, or a newer version
  unsupported,    // a layout the converters do not handle
  broken,         // cut inside the register block, or a line width of 0
  out_of_memory,
};

struct CapturePixels {
  Verdict verdict = Verdict::not_a_capture;
  unsigned width = 0, height = 0;
  std::array<std::uint8_t, 768> rgb{};  // 256 x (red, green, blue), 0..252
  std::vector<std::uint8_t> indices;    // width x height, top row first
};

// The picture in the first capture_size_limit bytes; a shorter capture shows as far as it goes.
// Never throws.
CapturePixels capture_pixels(const std::uint8_t* bytes, std::size_t size) noexcept;

}  // namespace glt_windows
