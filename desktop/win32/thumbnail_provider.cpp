/*
 * Makes a thumbnail in two calls that must come in order. Initialize copies the stream's bytes
 * into the object; GetThumbnail decodes them, works out the size within the caller's limit and has
 * the picture reduced straight into a new bitmap's memory. Verdicts other than shown become error
 * codes on the way, and both calls run inside guarded, so an exception ends as an HRESULT.
 */
#include "desktop/win32/thumbnail_provider.hpp"

// mingw's libuuid lacks IID_IThumbnailProvider: the header defines it here.
#include <initguid.h>
#include <propsys.h>
#include <thumbcache.h>

#include <atomic>
#include <vector>

#include "desktop/win32/box_reduction.hpp"
#include "desktop/win32/capture_pixels.hpp"
#include "desktop/win32/com_support.hpp"
#include "desktop/win32/stream_bytes.hpp"

namespace glt_windows {
namespace {

HRESULT error_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::out_of_memory:
      return E_OUTOFMEMORY;
    case Verdict::not_a_capture:
    case Verdict::unsupported:
      return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    // In practice this is broken, as GetThumbnail calls here only when the verdict is not shown.
    default:
      return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
  }
}

// A 32-bit top-down DIB section of the reduced picture.
HRESULT thumbnail_bitmap(const CapturePixels& picture, unsigned limit, HBITMAP* bitmap) {
  const Size size = thumbnail_size(picture.width, picture.height, limit);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = LONG(size.width);
  info.bmiHeader.biHeight = -LONG(size.height);  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // With no section handle given, the system allocates the pixel memory and frees it with the
  // bitmap.
  HBITMAP made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (made == nullptr || bits == nullptr) return E_OUTOFMEMORY;
  try {
    // Rows of a DIB are multiples of 4 bytes, which 32-bit pixels meet without padding: 96 pixels
    // take 384 bytes.
    reduce(picture, size, static_cast<std::uint8_t*>(bits), std::size_t{size.width} * 4);
  } catch (...) {
    // Nothing else owns the handle yet, so it has to be deleted before the exception travels on to
    // guarded.
    DeleteObject(made);
    throw;
  }
  *bitmap = made;
  return S_OK;
}

class ThumbnailProvider final : public IInitializeWithStream, public IThumbnailProvider {
 public:
  STDMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // IUnknown is given through one fixed base, because COM compares IUnknown pointers to tell
    // whether two interfaces belong to the same object.
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IInitializeWithStream)) {
      *object = static_cast<IInitializeWithStream*>(this);
    } else if (IsEqualIID(id, IID_IThumbnailProvider)) {
      *object = static_cast<IThumbnailProvider*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return release(this, references_); }

  // The bytes are read at once: the shell may close the stream after this call.
  STDMETHODIMP Initialize(IStream* stream, DWORD) override {
    return guarded([&] {
      if (stream == nullptr) return E_POINTER;
      if (initialized_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
      const HRESULT read = read_stream(stream, capture_size_limit, bytes_);
      if (FAILED(read)) return read;
      // Set only after a complete read, so a failed Initialize can be tried again; after a success
      // a second one is refused.
      initialized_ = true;
      return S_OK;
    });
  }

  STDMETHODIMP GetThumbnail(UINT limit, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override {
    return guarded([&] {
      if (bitmap == nullptr) return E_POINTER;
      *bitmap = nullptr;
      if (alpha != nullptr) *alpha = WTSAT_UNKNOWN;
      if (!initialized_) return E_UNEXPECTED;
      if (limit == 0) return E_INVALIDARG;
      const CapturePixels picture = capture_pixels(bytes_.data(), bytes_.size());
      if (picture.verdict != Verdict::shown) return error_of(picture.verdict);
      const HRESULT made = thumbnail_bitmap(picture, limit, bitmap);
      // WTSAT_RGB says that the fourth byte of a pixel carries no transparency. Until the bitmap
      // exists the answer stays WTSAT_UNKNOWN.
      if (SUCCEEDED(made) && alpha != nullptr) *alpha = WTSAT_RGB;
      return made;
    });
  }

 private:
  CountedObject counted_;
  std::atomic<ULONG> references_{1};
  bool initialized_ = false;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

HRESULT create_thumbnail_provider(REFIID interface_id, void** object) {
  return create_object<ThumbnailProvider>(interface_id, object);
}

}  // namespace glt_windows
