// A rectangle of a capture's picture into a caller's buffer, as WIC's CopyPixels asks for it:
// colour indices, or the colours as 24-bit or 32-bit BGR. Every size is checked first, so that
// no rectangle, stride or buffer a caller gives can write past the buffer.
#pragma once

#include <wincodec.h>

#include "desktop/win32/capture_pixels.hpp"

namespace glt_windows {

// Bytes a pixel takes in a format the frame gives, or 0 for a format it does not give.
unsigned bytes_per_pixel(REFWICPixelFormatGUID format);

// `rectangle` nullptr: the whole picture. E_INVALIDARG for a rectangle outside the picture or a
// stride shorter than its row, WINCODEC_ERR_INSUFFICIENTBUFFER for a buffer too small.
HRESULT copy_pixels(const CapturePixels& picture, const WICRect* rectangle, unsigned pixel_bytes,
                    UINT stride, UINT buffer_size, BYTE* buffer);

// The capture's 256 colours into a WIC palette.
HRESULT copy_palette(const CapturePixels& picture, IWICPalette* palette);

}  // namespace glt_windows
