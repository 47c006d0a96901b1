/*
 * Unpacks a capture in memory into one colour index per pixel and a colour table, for the Windows
 * code. capture_pixels() reads the capture, translates the verdict through verdict_of(), and fills
 * in the pixels only when there is a picture; failures, exceptions included, come back as a
 * verdict.
 */
#include "desktop/win32/capture_pixels.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "capture/read_capture.hpp"

namespace glt_windows {
namespace {

// Coarser than the reader's: a newer version counts as no capture, and a truncated or zero-width
// one as broken.
Verdict verdict_of(capture::Verdict verdict) {
  switch (verdict) {
    case capture::Verdict::picture:
      return Verdict::shown;
    case capture::Verdict::not_a_capture:
    case capture::Verdict::newer_version:
      return Verdict::not_a_capture;
    case capture::Verdict::unsupported_layout:
      return Verdict::unsupported;
    case capture::Verdict::out_of_memory:
      return Verdict::out_of_memory;
    case capture::Verdict::truncated:
    case capture::Verdict::no_width:
      break;
  }
  return Verdict::broken;
}

}  // namespace

CapturePixels capture_pixels(const std::uint8_t* bytes, std::size_t size) noexcept {
  CapturePixels out;
  try {
    const capture::Capture found = capture::read_capture(
        std::span<const std::uint8_t>(bytes, std::min(size, capture_size_limit)));
    out.verdict = verdict_of(found.verdict);
    // Size, colours and indices are not filled in on this path, so the verdict has to be looked at
    // first.
    if (out.verdict != Verdict::shown) return out;
    out.width = found.geometry.width;
    out.height = found.geometry.height;
    out.rgb = capture::rgb_bytes(found.colours);
    // Must come before the rows, which are written through a bare pointer into this storage; row 2
    // of a picture 320 wide starts at index 640.
    out.indices.resize(std::size_t{out.width} * out.height);
    const capture::Picture picture = found.picture();
    for (unsigned y = 0; y < out.height; ++y) {
      picture.row(static_cast<std::uint16_t>(y), out.indices.data() + std::size_t{y} * out.width);
    }
  } catch (const std::bad_alloc&) {
    // Drops whatever was half filled; the verdict is set afterwards, as the reset would wipe it.
    out = CapturePixels{};
    out.verdict = Verdict::out_of_memory;
  } catch (...) {
    out = CapturePixels{};
    out.verdict = Verdict::broken;
  }
  return out;
}

}  // namespace glt_windows
