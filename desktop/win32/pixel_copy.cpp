/*
 * Turns a capture's indexed picture into the layouts WIC callers ask for. The number from
 * bytes_per_pixel also chooses the layout in copy_pixels: 1 copies the indices as they are, 3 and
 * 4 look each one up in the colour table.
 */
#include "desktop/win32/pixel_copy.hpp"

#include <cstdint>
#include <cstring>

namespace glt_windows {

unsigned bytes_per_pixel(REFWICPixelFormatGUID format) {
  if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) return 1;
  if (IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return 3;
  // The picture is opaque, so the 32-bit forms with alpha hold the same bytes.
  if (IsEqualGUID(format, GUID_WICPixelFormat32bppBGR) ||
      IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) ||
      IsEqualGUID(format, GUID_WICPixelFormat32bppPBGRA))
    return 4;
  return 0;
}

HRESULT copy_pixels(const CapturePixels& picture, const WICRect* rectangle, unsigned pixel_bytes,
                    UINT stride, UINT buffer_size, BYTE* buffer) {
  const WICRect whole{0, 0, INT(picture.width), INT(picture.height)};
  const WICRect& area = rectangle == nullptr ? whole : *rectangle;
  // The sums are made in 64 bits, since X + Width could overflow an INT and slip past the
  // comparison.
  if (area.X < 0 || area.Y < 0 || area.Width < 0 || area.Height < 0 ||
      std::int64_t{area.X} + area.Width > picture.width ||
      std::int64_t{area.Y} + area.Height > picture.height)
    return E_INVALIDARG;
  if (area.Width == 0 || area.Height == 0) return S_OK;
  if (buffer == nullptr) return E_INVALIDARG;
  const std::uint64_t row_bytes = std::uint64_t(area.Width) * pixel_bytes;
  if (stride < row_bytes) return E_INVALIDARG;
  // The last row needs only its pixels, not a whole stride: 10 x 3 pixels of 3 bytes with a stride
  // of 32 need 32 * 2 + 30 = 94 bytes.
  if (std::uint64_t{stride} * (area.Height - 1) + row_bytes > buffer_size)
    return WINCODEC_ERR_INSUFFICIENTBUFFER;
  for (INT y = 0; y < area.Height; ++y) {
    const std::uint8_t* index =
        picture.indices.data() + std::size_t(area.Y + y) * picture.width + area.X;
    BYTE* out = buffer + std::size_t{stride} * y;
    if (pixel_bytes == 1) {
      std::memcpy(out, index, std::size_t(area.Width));
      continue;
    }
    for (INT x = 0; x < area.Width; ++x, out += pixel_bytes) {
      // An index is at most 255, so the furthest byte read is 3 * 255 + 2 = 767, the last of the
      // table.
      const std::uint8_t* colour = &picture.rgb[3 * index[x]];
      out[0] = colour[2], out[1] = colour[1], out[2] = colour[0];
      if (pixel_bytes == 4) out[3] = 0xFF;
    }
  }
  return S_OK;
}

HRESULT copy_palette(const CapturePixels& picture, IWICPalette* palette) {
  if (palette == nullptr) return E_INVALIDARG;
  WICColor colours[256];
  for (unsigned i = 0; i < 256; ++i) {
    const std::uint8_t* c = &picture.rgb[3 * i];
    // Opaque alpha on top, then red, green, blue: 252, 0, 4 gives 0xFFFC0004.
    colours[i] = 0xFF000000u | WICColor{c[0]} << 16 | WICColor{c[1]} << 8 | c[2];
  }
  return palette->InitializeCustom(colours, 256);
}

}  // namespace glt_windows
