/*
 * Presents one decoded picture to WIC as a COM object with two faces, the plain frame and the
 * format-converting source transform. create_frame gives the object its picture, and the size,
 * palette and pixel calls all read from that. Both CopyPixels overloads end in the same
 * copy_pixels call and differ in the bytes per pixel they pass. The picture is const and shared,
 * so the reference count is the only member the methods here change.
 */
#include "desktop/win32/wic_frame.hpp"

#include <atomic>

#include "desktop/win32/com_support.hpp"
#include "desktop/win32/pixel_copy.hpp"
#include "desktop/win32/source_transform.hpp"

namespace glt_windows {
namespace {

class Frame final : public IWICBitmapFrameDecode, public SourceTransform {
 public:
  explicit Frame(std::shared_ptr<const CapturePixels> picture) : picture_(std::move(picture)) {}

  STDMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // The frame interface derives from IWICBitmapSource, so one pointer answers all three ids. The
    // transform is a second base at another address within the object, hence the explicit cast for
    // each.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IWICBitmapSource) ||
        IsEqualIID(id, IID_IWICBitmapFrameDecode)) {
      *object = static_cast<IWICBitmapFrameDecode*>(this);
    } else if (IsEqualIID(id, source_transform_id)) {
      *object = static_cast<SourceTransform*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return release(this, references_); }

  STDMETHODIMP GetSize(UINT* width, UINT* height) override {
    if (width == nullptr || height == nullptr) return E_INVALIDARG;
    *width = picture_->width, *height = picture_->height;
    return S_OK;
  }
  STDMETHODIMP GetPixelFormat(WICPixelFormatGUID* format) override {
    if (format == nullptr) return E_INVALIDARG;
    *format = GUID_WICPixelFormat8bppIndexed;
    return S_OK;
  }
  // A capture holds no resolution; viewers that scale by it get the screen's usual 96 dpi.
  STDMETHODIMP GetResolution(double* x, double* y) override {
    if (x == nullptr || y == nullptr) return E_INVALIDARG;
    *x = *y = 96.0;
    return S_OK;
  }
  STDMETHODIMP CopyPalette(IWICPalette* palette) override {
    return guarded([&] { return copy_palette(*picture_, palette); });
  }
  STDMETHODIMP CopyPixels(const WICRect* rectangle, UINT stride, UINT size, BYTE* buffer) override {
    // One byte per pixel, as GetPixelFormat reports: each byte is an index that needs CopyPalette
    // to become a colour.
    return guarded([&] { return copy_pixels(*picture_, rectangle, 1, stride, size, buffer); });
  }
  STDMETHODIMP GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    // Cleared even though the call fails, so that a caller is not left with a stale pointer.
    if (reader != nullptr) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  STDMETHODIMP GetColorContexts(UINT, IWICColorContext**, UINT* count) override {
    if (count != nullptr) *count = 0;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  STDMETHODIMP GetThumbnail(IWICBitmapSource** thumbnail) override {
    if (thumbnail != nullptr) *thumbnail = nullptr;
    return WINCODEC_ERR_CODECNOTHUMBNAIL;
  }

  // IWICBitmapSourceTransform: other pixel formats, at the picture's own size and orientation.
  STDMETHODIMP CopyPixels(const WICRect* rectangle, UINT width, UINT height,
                          WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                          UINT stride, UINT size, BYTE* buffer) override {
    return guarded([&] {
      if (format == nullptr) return E_INVALIDARG;
      // The size is that of the whole scaled picture, not of the rectangle. Nothing is scaled or
      // turned here: for a 320 x 200 picture, asking for 160 x 100 is refused.
      if (width != picture_->width || height != picture_->height ||
          transform != WICBitmapTransformRotate0)
        return E_INVALIDARG;
      const unsigned pixel_bytes = bytes_per_pixel(*format);
      if (pixel_bytes == 0) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
      return copy_pixels(*picture_, rectangle, pixel_bytes, stride, size, buffer);
    });
  }
  // Whatever size is asked for, the answer is the picture's own, the only one CopyPixels accepts.
  STDMETHODIMP GetClosestSize(UINT* width, UINT* height) override {
    if (width == nullptr || height == nullptr) return E_INVALIDARG;
    *width = picture_->width, *height = picture_->height;
    return S_OK;
  }
  STDMETHODIMP GetClosestPixelFormat(WICPixelFormatGUID* format) override {
    if (format == nullptr) return E_INVALIDARG;
    // The format is both input and output: one with a known pixel size stays as it is, any other
    // becomes 32-bit BGR.
    if (bytes_per_pixel(*format) == 0) *format = GUID_WICPixelFormat32bppBGR;
    return S_OK;
  }
  STDMETHODIMP DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) override {
    if (supported == nullptr) return E_INVALIDARG;
    *supported = transform == WICBitmapTransformRotate0;
    return S_OK;
  }

 private:
  CountedObject counted_;
  // Starts at one, the creator's reference, so create_frame hands the object over without AddRef
  // and its caller owes one Release.
  std::atomic<ULONG> references_{1};
  // Shared, so the pixels last as long as the frame, whoever else lets go of them.
  std::shared_ptr<const CapturePixels> picture_;
};

}  // namespace

HRESULT create_frame(std::shared_ptr<const CapturePixels> picture, IWICBitmapFrameDecode** frame) {
  return guarded([&] {
    *frame = new Frame(std::move(picture));
    return S_OK;
  });
}

}  // namespace glt_windows
