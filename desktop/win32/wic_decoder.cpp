/*
 * Decodes a capture for WIC once, in Initialize, and keeps the result in picture_. That pointer
 * also marks the decoder as ready: while it is null, the palette, frame count and frame calls
 * fail. QueryCapability decodes as well but keeps nothing, so a caller can probe a stream before
 * initializing. GetFrame hands the shared picture to create_frame for the single frame, number 0.
 */
#include "desktop/win32/wic_decoder.hpp"

#include <wincodec.h>

#include <atomic>
#include <memory>
#include <vector>

#include "desktop/win32/class_ids.hpp"
#include "desktop/win32/com_support.hpp"
#include "desktop/win32/pixel_copy.hpp"
#include "desktop/win32/stream_bytes.hpp"
#include "desktop/win32/wic_frame.hpp"

namespace glt_windows {
namespace {

// An unknown format tells the caller that the stream is not for this decoder; a bad image, that it
// is a capture but a damaged one.
HRESULT error_of(Verdict verdict) {
  switch (verdict) {
    case Verdict::out_of_memory:
      return E_OUTOFMEMORY;
    case Verdict::not_a_capture:
    case Verdict::unsupported:
      return WINCODEC_ERR_UNKNOWNIMAGEFORMAT;
    default:
      return WINCODEC_ERR_BADIMAGE;
  }
}

// The capture in the stream, read from its start.
HRESULT read_capture(IStream* stream, std::shared_ptr<CapturePixels>& picture) {
  // A stream that cannot seek is read from where it stands.
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  std::vector<std::uint8_t> bytes;
  const HRESULT read = read_stream(stream, capture_size_limit, bytes);
  if (FAILED(read)) return read;
  // S_OK means only that the stream could be read. Whether it holds a capture is in the verdict,
  // which callers must check before they use the picture.
  picture = std::make_shared<CapturePixels>(capture_pixels(bytes.data(), bytes.size()));
  return S_OK;
}

class Decoder final : public IWICBitmapDecoder {
 public:
  STDMETHODIMP QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_IWICBitmapDecoder)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IWICBitmapDecoder*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override { return release(this, references_); }

  // Reads the stream and puts it back where it stood.
  STDMETHODIMP QueryCapability(IStream* stream, DWORD* capability) override {
    return guarded([&] {
      if (stream == nullptr || capability == nullptr) return E_INVALIDARG;
      *capability = 0;
      ULARGE_INTEGER position{};
      // A stream that cannot tell its position is refused before anything is read, since there
      // would be no place to return to.
      const HRESULT told = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position);
      if (FAILED(told)) return told;
      std::shared_ptr<CapturePixels> picture;
      const HRESULT read = read_capture(stream, picture);
      LARGE_INTEGER back;
      back.QuadPart = LONGLONG(position.QuadPart);
      // Done before the read's result is looked at, so that a failed read is followed by the seek
      // back too.
      stream->Seek(back, STREAM_SEEK_SET, nullptr);
      if (FAILED(read)) return read;
      // Foreign or damaged data is not an error here: the call succeeds and the capability stays
      // 0.
      if (picture->verdict == Verdict::shown)
        *capability = WICBitmapDecoderCapabilityCanDecodeAllImages;
      return S_OK;
    });
  }
  STDMETHODIMP Initialize(IStream* stream, WICDecodeOptions) override {
    return guarded([&] {
      if (stream == nullptr) return E_INVALIDARG;
      // picture_ is set only on success. After a failure Initialize may be called again with
      // another stream; after a success it may not, so the picture never changes under frames
      // already given out.
      if (picture_ != nullptr) return WINCODEC_ERR_WRONGSTATE;
      std::shared_ptr<CapturePixels> picture;
      const HRESULT read = read_capture(stream, picture);
      if (FAILED(read)) return read;
      if (picture->verdict != Verdict::shown) return error_of(picture->verdict);
      picture_ = std::move(picture);
      return S_OK;
    });
  }
  STDMETHODIMP GetContainerFormat(GUID* format) override {
    if (format == nullptr) return E_INVALIDARG;
    *format = capture_container_format;
    return S_OK;
  }
  // The decoder's registration, as the imaging factory reads it.
  STDMETHODIMP GetDecoderInfo(IWICBitmapDecoderInfo** info) override {
    return guarded([&] {
      if (info == nullptr) return E_INVALIDARG;
      *info = nullptr;
      IWICImagingFactory* factory = nullptr;
      HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
      if (FAILED(result)) return result;
      IWICComponentInfo* component = nullptr;
      result = factory->CreateComponentInfo(decoder_class, &component);
      // Released before the result is tested, so that the early return leaves no reference behind.
      factory->Release();
      if (FAILED(result)) return result;
      // On success this takes a reference of its own for the caller, so releasing the component
      // afterwards does not end the object.
      result = component->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(info));
      component->Release();
      return result;
    });
  }
  // The capture's one palette is the frame's.
  STDMETHODIMP CopyPalette(IWICPalette* palette) override {
    return guarded([&] {
      if (picture_ == nullptr) return WINCODEC_ERR_NOTINITIALIZED;
      return copy_palette(*picture_, palette);
    });
  }
  STDMETHODIMP GetMetadataQueryReader(IWICMetadataQueryReader** reader) override {
    // Cleared although the call fails, so that the caller is not left with an old pointer that it
    // might release.
    if (reader != nullptr) *reader = nullptr;
    return WINCODEC_ERR_UNSUPPORTEDOPERATION;
  }
  STDMETHODIMP GetPreview(IWICBitmapSource** preview) override {
    if (preview != nullptr) *preview = nullptr;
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
  STDMETHODIMP GetFrameCount(UINT* count) override {
    if (count == nullptr) return E_INVALIDARG;
    if (picture_ == nullptr) return WINCODEC_ERR_NOTINITIALIZED;
    *count = 1;
    return S_OK;
  }
  STDMETHODIMP GetFrame(UINT index, IWICBitmapFrameDecode** frame) override {
    return guarded([&] {
      if (frame == nullptr) return E_INVALIDARG;
      *frame = nullptr;
      if (picture_ == nullptr) return WINCODEC_ERR_NOTINITIALIZED;
      // Checked after the picture, so before Initialize every index gives the not-initialized
      // error.
      if (index != 0) return WINCODEC_ERR_FRAMEMISSING;
      return create_frame(picture_, frame);
    });
  }

 private:
  // Counts the decoder in server_references, so DllCanUnloadNow answers S_FALSE while one is
  // alive.
  CountedObject counted_;
  // Starts at 1 for the creator. create_object drops that reference after QueryInterface, which
  // leaves the caller's alone, or deletes the decoder if the interface was refused.
  std::atomic<ULONG> references_{1};
  // The pixels are const once they are here, so those who share them can read them without a lock.
  std::shared_ptr<const CapturePixels> picture_;
};

}  // namespace

HRESULT create_decoder(REFIID interface_id, void** object) {
  return create_object<Decoder>(interface_id, object);
}

}  // namespace glt_windows
