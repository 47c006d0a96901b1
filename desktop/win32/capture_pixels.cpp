#include "desktop/win32/capture_pixels.hpp"

#include <algorithm>
#include <new>
#include <span>

#include "capture/picture_from_bytes.hpp"

namespace glt_windows {
namespace {

Verdict verdict_of(capture::Refusal refusal) {
  switch (refusal) {
    case capture::Refusal::none:
      return Verdict::shown;
    case capture::Refusal::not_a_capture:
    case capture::Refusal::newer_version:
      return Verdict::not_a_capture;
    case capture::Refusal::unsupported_layout:
      return Verdict::unsupported;
    case capture::Refusal::out_of_memory:
      return Verdict::out_of_memory;
    default:
      return Verdict::broken;
  }
}

}  // namespace

CapturePixels capture_pixels(const std::uint8_t* bytes, std::size_t size) noexcept {
  CapturePixels out;
  try {
    const capture::MemoryPicture picture = capture::picture_from_bytes(
        std::span<const std::uint8_t>(bytes, std::min(size, capture_size_limit)));
    out.verdict = verdict_of(picture.refusal);
    if (out.verdict != Verdict::shown) return out;
    out.width = picture.shape.geometry.width;
    out.height = picture.shape.geometry.height;
    std::copy(picture.rgb.begin(), picture.rgb.end(), out.rgb.begin());
    out.indices.assign(picture.indices.get(),
                       picture.indices.get() + std::size_t{out.width} * out.height);
  } catch (const std::bad_alloc&) {
    out = CapturePixels{};
    out.verdict = Verdict::out_of_memory;
  } catch (...) {
    out = CapturePixels{};
    out.verdict = Verdict::broken;
  }
  return out;
}

}  // namespace glt_windows
