// The one frame of a capture as WIC sees it: 8-bit indexed through the capture's palette, and,
// through IWICBitmapSourceTransform, 24-bit or 32-bit BGR for a caller that asks.
#pragma once

#include <wincodec.h>

#include <memory>

#include "desktop/win32/capture_pixels.hpp"

namespace glt_windows {

HRESULT create_frame(std::shared_ptr<const CapturePixels> picture, IWICBitmapFrameDecode** frame);

}  // namespace glt_windows
