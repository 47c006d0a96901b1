// The decoder as WIC-based viewers reach it: the imaging factory finds it by the capture's first
// bytes, whatever the file's name.
#include <gtest/gtest.h>
#include <wincodec.h>

#include <string>

#include "desktop/win32/class_ids.hpp"
#include "desktop/win32/source_transform.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/windows_desktop/windows_desktop_support.hpp"

namespace windows_desktop {
namespace {

using testing_support::TempFolder;

// Owns one COM reference and releases it at the end of the scope, also when an ASSERT returns
// early. out() gives the bare slot to a creating call without releasing what is there, so use it
// once on an empty Held. Do not copy a Held: both copies would release the same reference.
template <class Interface>
struct Held {
  Interface* p = nullptr;
  ~Held() {
    if (p != nullptr) p->Release();
  }
  Interface** out() { return &p; }
  Interface* operator->() const { return p; }
};

// Widens char by char, which is right for ASCII paths.
std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

// Registers the DLL for the test's span.
struct Registered {
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a constructor or
  // destructor.
  Registered() { EXPECT_EQ(regsvr32({"/s", dll_path()}), 0); }
  ~Registered() { EXPECT_EQ(regsvr32({"/u", "/s", dll_path()}), 0); }
};

// The caller owns the reference returned. It is null after a failure, which is recorded here but
// does not stop the test.
IWICImagingFactory* factory() {
  IWICImagingFactory* made = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IWICImagingFactory, reinterpret_cast<void**>(&made)),
            S_OK);
  return made;
}

// Reads a source, whole or by rectangle, and returns its rows packed. The extra stride puts unused
// bytes after each row, which are dropped again: 160 one-byte pixels with 5 extra make a stride of
// 165, of which 160 are kept. A source that ignores the stride thus gives shifted rows.
Bytes pixels(IWICBitmapSource* source, const WICRect* rectangle, unsigned pixel_bytes,
             unsigned extra_stride) {
  UINT width = 0, height = 0;
  source->GetSize(&width, &height);
  // Serves just to size the buffer; CopyPixels still receives the null rectangle, so that its
  // meaning of the whole picture is tried too.
  const WICRect whole{0, 0, INT(width), INT(height)};
  const WICRect& area = rectangle == nullptr ? whole : *rectangle;
  const UINT stride = area.Width * pixel_bytes + extra_stride;
  Bytes buffer(std::size_t{stride} * area.Height);
  EXPECT_EQ(source->CopyPixels(rectangle, stride, UINT(buffer.size()), buffer.data()), S_OK);
  Bytes rows;
  for (INT y = 0; y < area.Height; ++y) {
    const std::uint8_t* row = buffer.data() + std::size_t{stride} * y;
    rows.insert(rows.end(), row, row + std::size_t(area.Width) * pixel_bytes);
  }
  return rows;
}

// Indices through the palette, or BGR pixels, as RGB bytes.
Bytes rgb_of_indices(const Bytes& indices, const std::vector<WICColor>& palette) {
  Bytes rgb;
  for (const std::uint8_t i : indices) {
    // A WICColor is 0xAARRGGBB, so 0xFF102030 gives 10, 20, 30 in hex and the alpha is dropped.
    // The palette needs 256 entries, as an index can be any byte.
    const WICColor c = palette[i];
    rgb.insert(rgb.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
  }
  return rgb;
}
// Pixels are 3 or 4 bytes; the fourth, where there is one, carries no colour and is skipped.
Bytes rgb_of_bgr(const Bytes& bgr, unsigned pixel_bytes) {
  Bytes rgb;
  for (std::size_t i = 0; i < bgr.size(); i += pixel_bytes)
    rgb.insert(rgb.end(), {bgr[i + 2], bgr[i + 1], bgr[i]});
  return rgb;
}

// Cuts the expected rectangle out of glt2bmp's picture. The area must lie inside the picture, as
// nothing is checked here.
Bytes region(const Picture& picture, const WICRect& area) {
  Bytes rgb;
  for (INT y = area.Y; y < area.Y + area.Height; ++y) {
    const auto* row = picture.rgb.data() + (std::size_t(y) * picture.width + area.X) * 3;
    rgb.insert(rgb.end(), row, row + std::size_t(area.Width) * 3);
  }
  return rgb;
}

// Holds a decoder's single frame against the fixture: container, size, palette, indices, then the
// other ways to its pixels and the refusals. The capture must be one that glt2bmp shows, since its
// picture and colours are the measure.
void expect_frame_shows(IWICImagingFactory* wic, IWICBitmapDecoder* decoder, const Case& c) {
  GUID format{};
  ASSERT_EQ(decoder->GetContainerFormat(&format), S_OK);
  EXPECT_TRUE(IsEqualGUID(format, glt_windows::capture_container_format));
  UINT count = 0;
  EXPECT_EQ(decoder->GetFrameCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  Held<IWICBitmapFrameDecode> frame;
  ASSERT_EQ(decoder->GetFrame(0, frame.out()), S_OK);
  Held<IWICBitmapFrameDecode> missing;
  EXPECT_EQ(decoder->GetFrame(1, missing.out()), WINCODEC_ERR_FRAMEMISSING);
  UINT width = 0, height = 0;
  // The size is asserted because the rectangles and buffers below are computed from it.
  ASSERT_EQ(frame->GetSize(&width, &height), S_OK);
  ASSERT_EQ(width, c.picture.width);
  ASSERT_EQ(height, c.picture.height);
  WICPixelFormatGUID pixel_format{};
  EXPECT_EQ(frame->GetPixelFormat(&pixel_format), S_OK);
  EXPECT_TRUE(IsEqualGUID(pixel_format, GUID_WICPixelFormat8bppIndexed));

  Held<IWICPalette> palette;
  // CopyPalette fills a palette object the caller provides, so the factory makes an empty one
  // first.
  ASSERT_EQ(wic->CreatePalette(palette.out()), S_OK);
  ASSERT_EQ(frame->CopyPalette(palette.p), S_OK);
  std::vector<WICColor> colours(256);
  UINT got = 0;
  ASSERT_EQ(palette->GetColors(256, colours.data(), &got), S_OK);
  // A shorter palette would leave some index bytes without a colour in the lookups below.
  ASSERT_EQ(got, 256u);
  Bytes palette_rgb;
  for (const WICColor colour : colours) {
    palette_rgb.insert(palette_rgb.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                           std::uint8_t(colour)});
  }
  EXPECT_TRUE(palette_rgb == c.colours) << "the palette is not the capture's colours";

  EXPECT_TRUE(rgb_of_indices(pixels(frame.p, nullptr, 1, 0), colours) == c.picture.rgb)
      << "the whole frame differs from glt2bmp's picture";
  // An off-centre rectangle that stays inside the frame: for 320x204 it starts at 106, 51 and
  // measures 160x68. The lower bound of 1 keeps it from being empty on very small pictures.
  const WICRect area{INT(width / 3), INT(height / 4), std::max(1, INT(width / 2)),
                     std::max(1, INT(height / 3))};
  EXPECT_TRUE(rgb_of_indices(pixels(frame.p, &area, 1, 5), colours) == region(c.picture, area))
      << "a rectangle differs";

  // Other formats at the source, and through WIC's own converter over the palette.
  Held<glt_windows::SourceTransform> transform;
  ASSERT_EQ(frame->QueryInterface(glt_windows::source_transform_id,
                                  reinterpret_cast<void**>(transform.out())),
            S_OK);
  for (const auto& [bgr_format, pixel_bytes] :
       {std::pair{GUID_WICPixelFormat24bppBGR, 3u}, std::pair{GUID_WICPixelFormat32bppBGR, 4u}}) {
    WICPixelFormatGUID asked = bgr_format;
    // Three bytes beyond the packed row, so 160 pixels of 24 bits have a stride of 483 and a
    // confusion of stride with row length shows.
    const UINT stride = area.Width * pixel_bytes + 3;
    Bytes buffer(std::size_t{stride} * area.Height);
    // The full frame size is passed beside the rectangle, so no scaling is asked for.
    ASSERT_EQ(transform->CopyPixels(&area, width, height, &asked, WICBitmapTransformRotate0, stride,
                                    UINT(buffer.size()), buffer.data()),
              S_OK);
    Bytes rows;
    for (INT y = 0; y < area.Height; ++y) {
      rows.insert(rows.end(), buffer.begin() + std::size_t{stride} * y,
                  buffer.begin() + std::size_t{stride} * y + std::size_t(area.Width) * pixel_bytes);
    }
    EXPECT_TRUE(rgb_of_bgr(rows, pixel_bytes) == region(c.picture, area)) << pixel_bytes;
  }
  Held<IWICBitmapSource> converted;
  // WIC turns indices into BGR with the palette it gets from the frame, so this checks that
  // CopyPalette and CopyPixels agree when WIC itself calls them.
  ASSERT_EQ(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.p, converted.out()), S_OK);
  EXPECT_TRUE(rgb_of_bgr(pixels(converted.p, nullptr, 4, 0), 4) == c.picture.rgb);

  // Sizes and rectangles that do not fit are refused, never written past.
  Bytes small(4);
  // Starts in the last column and is two wide, so one column lies outside. Its 2 bytes would fit
  // the buffer, which leaves the rectangle as the sole reason to refuse.
  const WICRect outside{INT(width) - 1, 0, 2, 1};
  EXPECT_EQ(frame->CopyPixels(&outside, 2, 4, small.data()), E_INVALIDARG);
  // Two rows at stride 4 need at least 4 + 1 = 5 bytes, one more than the buffer has.
  const WICRect two_rows{0, 0, 1, 2};
  EXPECT_EQ(frame->CopyPixels(&two_rows, 4, 4, small.data()), WINCODEC_ERR_INSUFFICIENTBUFFER);
  // A stride of 0 cannot hold a row of up to 4 bytes, though the buffer could.
  const WICRect wide_row{0, 0, std::min(INT(width), 4), 1};
  EXPECT_EQ(frame->CopyPixels(&wide_row, 0, 4, small.data()), E_INVALIDARG);
}

TEST(WicDecoder, FindsCapturesByTheirPatternFromFilesAndStreams) {
  enter_apartment();
  // Declared before the factory and the decoders, so it is destroyed after them and the DLL is
  // unregistered once they are released.
  Registered registered;
  Held<IWICImagingFactory> wic;
  wic.p = factory();
  ASSERT_NE(wic.p, nullptr);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    folder.write("capture.bin", c.capture);  // a name WIC knows nothing of
    Held<IWICBitmapDecoder> from_file;
    const HRESULT opened =
        wic->CreateDecoderFromFilename(wide(folder / "capture.bin").c_str(), nullptr, GENERIC_READ,
                                       WICDecodeMetadataCacheOnDemand, from_file.out());
    IStream* stream = memory_stream(c.capture);
    Held<IWICBitmapDecoder> from_stream;
    const HRESULT streamed = wic->CreateDecoderFromStream(
        stream, nullptr, WICDecodeMetadataCacheOnDemand, from_stream.out());
    // Released before the decoder is used, so the decoder must keep the stream alive itself if it
    // reads later.
    stream->Release();
    if (!c.shown) {
      // With the decoder registered, a capture that glt2bmp refuses must find no decoder at all,
      // by name or by stream.
      EXPECT_TRUE(FAILED(opened));
      EXPECT_TRUE(FAILED(streamed));
      continue;
    }
    ASSERT_EQ(opened, S_OK);
    ASSERT_EQ(streamed, S_OK);
    expect_frame_shows(wic.p, from_file.p, c);
    expect_frame_shows(wic.p, from_stream.p, c);
  }
}

// With the DLL registered, the BMP that glt2bmp writes must still open with WIC's own BMP decoder;
// a pattern that matches too much would show here.
TEST(WicDecoder, LeavesOtherPicturesToTheirDecoders) {
  enter_apartment();
  Registered registered;
  Held<IWICImagingFactory> wic;
  wic.p = factory();
  ASSERT_NE(wic.p, nullptr);
  TempFolder folder;
  // The first capture of the table has to be one glt2bmp shows, or there is no A.BMP to open.
  folder.write("A.GLT", cases().front().capture);
  testing_support::run_program(GLT2BMP, {"A.GLT"}, folder.path());
  Held<IWICBitmapDecoder> decoder;
  ASSERT_EQ(wic->CreateDecoderFromFilename(wide(folder / "A.BMP").c_str(), nullptr, GENERIC_READ,
                                           WICDecodeMetadataCacheOnDemand, decoder.out()),
            S_OK);
  GUID format{};
  decoder->GetContainerFormat(&format);
  EXPECT_TRUE(IsEqualGUID(format, GUID_ContainerFormatBmp));
}

// Registers and unregisters first, so the failure expected afterwards shows that unregistering
// removes what registering added.
TEST(WicDecoder, IsNotFoundOnceUnregistered) {
  enter_apartment();
  { Registered registered; }
  Held<IWICImagingFactory> wic;
  wic.p = factory();
  IStream* stream = memory_stream(cases().front().capture);
  Held<IWICBitmapDecoder> decoder;
  EXPECT_TRUE(FAILED(wic->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                  decoder.out())));
  stream->Release();
}

}  // namespace
}  // namespace windows_desktop
