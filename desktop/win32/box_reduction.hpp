// A capture's picture reduced for a thumbnail: the longest side at most the size asked, the
// aspect kept, each pixel the mean of the box of source pixels it covers. A picture that already
// fits keeps its own size, as the shell never enlarges a thumbnail.
#pragma once

#include <cstdint>

#include "desktop/win32/capture_pixels.hpp"

namespace glt_windows {

struct Size {
  unsigned width, height;
};

// The thumbnail's size for a picture of `width` x `height` (both at least 1) and the longest side
// `limit` (at least 1); no side below 1.
Size thumbnail_size(unsigned width, unsigned height, unsigned limit);

// The reduction to `size` as 32-bit blue, green, red, 0xFF pixels, rows top first, `stride`
// bytes apart.
void reduce(const CapturePixels& picture, Size size, std::uint8_t* out, std::size_t stride);

}  // namespace glt_windows
