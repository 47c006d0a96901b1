// The thumbnail handler as the shell drives it: a stream, then a bitmap no larger than asked.
#include <gtest/gtest.h>
#include <initguid.h>
#include <propsys.h>
#include <thumbcache.h>
#include <wincodec.h>

#include <random>

#include "desktop/win32/class_ids.hpp"
#include "tests/windows_desktop/windows_desktop_support.hpp"

namespace windows_desktop {
namespace {

using glt_windows::thumbnail_class;

// The handler's HRESULT and, when it gives one, its bitmap's pixels.
struct Thumbnail {
  HRESULT result = E_FAIL;
  // Kept apart from the result, so that a failure that still hands out a bitmap, or a success
  // without one, can be told.
  bool bitmap = false;
  WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
  Picture picture;
};

// Takes one handler through the shell's sequence of Initialize, QueryInterface and GetThumbnail,
// and stops at the first failure with that HRESULT. The handler must be new, since it accepts one
// Initialize. The caller keeps its own reference to it; the bitmap is copied into the picture and
// deleted here.
Thumbnail thumbnail_of(IInitializeWithStream* handler, const Bytes& capture, unsigned limit) {
  Thumbnail made;
  IStream* stream = memory_stream(capture);
  made.result = handler->Initialize(stream, STGM_READ);
  // The test's reference goes before GetThumbnail is called, so the handler has to hold its own or
  // have read what it needs.
  stream->Release();
  if (FAILED(made.result)) return made;
  IThumbnailProvider* provider = nullptr;
  made.result =
      handler->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider));
  if (FAILED(made.result)) return made;
  HBITMAP bitmap = nullptr;
  made.result = provider->GetThumbnail(limit, &bitmap, &made.alpha);
  provider->Release();
  made.bitmap = bitmap != nullptr;
  if (bitmap != nullptr) {
    // A bitmap that is not a 32-bit DIB section comes back as a 0 x 0 picture, which the size
    // checks in expect_thumbnail then report.
    made.picture = dib_pixels(bitmap);
    DeleteObject(bitmap);
  }
  return made;
}

// Makes the handler through the DLL's class factory, so nothing need be registered. A failure is
// recorded without stopping the test, hence the callers' own check for null.
IInitializeWithStream* new_handler() {
  IInitializeWithStream* handler = nullptr;
  EXPECT_EQ(create_from_dll(thumbnail_class, IID_IInitializeWithStream,
                            reinterpret_cast<void**>(&handler)),
            S_OK);
  return handler;
}

// Checks one capture at one limit against the fixture table. A failed ASSERT leaves just this
// function, and the caller goes on with its next capture or size.
void expect_thumbnail(IInitializeWithStream* handler, const Case& c, unsigned limit) {
  SCOPED_TRACE(c.label + " at " + std::to_string(limit));
  const Thumbnail made = thumbnail_of(handler, c.capture, limit);
  if (!c.shown) {
    // The refusal may come from Initialize or from GetThumbnail; either will do.
    EXPECT_TRUE(FAILED(made.result)) << "a file glt2bmp refuses gives a thumbnail";
    EXPECT_FALSE(made.bitmap);
    return;
  }
  ASSERT_EQ(made.result, S_OK);
  ASSERT_TRUE(made.bitmap);
  EXPECT_EQ(made.alpha, WTSAT_RGB);
  // The expected size comes from the same rounding: 320x204 at limit 100 gives 100x64, as 204 *
  // 100 / 320 = 63.75.
  const Picture expected = reduced(c.picture, limit);
  ASSERT_EQ(made.picture.width, expected.width) << "not a 32-bit top-down DIB, or another size";
  ASSERT_EQ(made.picture.height, expected.height);
  EXPECT_TRUE(made.picture.rgb == expected.rgb) << "other pixels than glt2bmp's, box-scaled";
}

TEST(ThumbnailHandler, EveryCaptureAtEverySizeIsGlt2bmpsPictureBoxScaled) {
  enter_apartment();
  ASSERT_NE(thumbnail_dll(), nullptr) << dll_path();
  for (const Case& c : cases()) {
    // The limits reach from a single pixel to sizes at which most pictures stay as they are. A
    // capture of 8x32768 is still reduced at 4096, to 1x4096.
    for (const unsigned limit : {1u, 16u, 96u, 100u, 256u, 1024u, 4096u}) {
      IInitializeWithStream* handler = new_handler();
      ASSERT_NE(handler, nullptr);
      expect_thumbnail(handler, c, limit);
      handler->Release();
    }
  }
}

// Follows the DLL's count of live objects through a handler's life and a server lock. The S_OK
// checks hold only while no other test has left an object or a lock behind, because the module
// stays loaded for the whole process.
TEST(ThumbnailHandler, KeepsTheRulesOfCom) {
  enter_apartment();
  using CanUnload = HRESULT(WINAPI*)();
  // The cast goes by way of void* because compilers warn about a direct cast between unrelated
  // function pointer types.
  auto can_unload = reinterpret_cast<CanUnload>(
      reinterpret_cast<void*>(GetProcAddress(thumbnail_dll(), "DllCanUnloadNow")));
  ASSERT_NE(can_unload, nullptr);
  EXPECT_EQ(can_unload(), S_OK);
  IInitializeWithStream* handler = new_handler();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(can_unload(), S_FALSE) << "a handler is alive";
  IThumbnailProvider* provider = nullptr;
  ASSERT_EQ(handler->QueryInterface(IID_IThumbnailProvider, reinterpret_cast<void**>(&provider)),
            S_OK);
  // Starts as a non-null value, so that the check for null proves the failing call cleared it.
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
  EXPECT_TRUE(FAILED(provider->GetThumbnail(64, &bitmap, nullptr))) << "before Initialize";
  EXPECT_EQ(bitmap, nullptr);
  // The null stream must not use up the one permitted Initialize: the next call, with a real
  // stream, has to succeed.
  EXPECT_EQ(handler->Initialize(nullptr, STGM_READ), E_POINTER);
  IStream* stream = memory_stream(cases().front().capture);
  EXPECT_EQ(handler->Initialize(stream, STGM_READ), S_OK);
  EXPECT_TRUE(FAILED(handler->Initialize(stream, STGM_READ))) << "a second Initialize";
  stream->Release();
  EXPECT_EQ(provider->GetThumbnail(0, &bitmap, nullptr), E_INVALIDARG);
  EXPECT_EQ(provider->GetThumbnail(64, nullptr, nullptr), E_POINTER);
  // Non-null again, to show that a refused QueryInterface clears its output.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(provider->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  IUnknown* one = nullptr;
  IUnknown* two = nullptr;
  // COM tells objects apart by their IUnknown pointer, so both interfaces must lead to the same
  // one.
  handler->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&one));
  provider->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&two));
  EXPECT_EQ(one, two) << "one identity";
  one->Release();
  two->Release();
  provider->Release();
  handler->Release();
  EXPECT_EQ(can_unload(), S_OK);

  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(thumbnail_dll(), "DllGetClassObject")));
  IClassFactory* factory = nullptr;
  // An interface's id stands in as a class id the DLL does not serve.
  EXPECT_EQ(get(IID_IThumbnailProvider, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            CLASS_E_CLASSNOTAVAILABLE);
  ASSERT_EQ(get(thumbnail_class, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // Any non-null outer object asks for aggregation; the factory is simply an IUnknown at hand.
  IUnknown* outer = factory;
  void* made = nullptr;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &made), CLASS_E_NOAGGREGATION);
  // The lock is taken and the factory released, so the lock alone must keep the DLL from
  // unloading.
  factory->LockServer(TRUE);
  factory->Release();
  EXPECT_EQ(can_unload(), S_FALSE) << "the server is locked";
  // A second factory undoes the first one's lock, which shows that the lock belongs to the DLL and
  // not to one factory object.
  ASSERT_EQ(get(thumbnail_class, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  factory->LockServer(FALSE);
  factory->Release();
  EXPECT_EQ(can_unload(), S_OK);
}

// Header, registers and length at random, as a damaged file holds them: both classes give a
// picture or an error, and never more than a picture's worth of pixels.
TEST(ThumbnailHandler, AnyBytesGiveAPictureOrAnError) {
  enter_apartment();
  // The fixed seed makes each run try the same 400 inputs, so a failing round can be repeated by
  // its number.
  std::mt19937 random(30);
  const Bytes capture = cases().front().capture;
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = capture;
    // Eight writes fall on offsets 0 to 64, the header; two may hit the same byte.
    for (int change = 0; change < 8; ++change) bytes[random() % 65] = std::uint8_t(random());
    // Odd rounds are cut as well. The remainder is below the present size, so the result is always
    // shorter and may be empty.
    if (round % 2 == 1) bytes.resize(random() % bytes.size());
    SCOPED_TRACE("round " + std::to_string(round));
    IInitializeWithStream* handler = new_handler();
    ASSERT_NE(handler, nullptr);
    const Thumbnail made = thumbnail_of(handler, bytes, 256);
    handler->Release();
    EXPECT_EQ(SUCCEEDED(made.result), made.bitmap);
    if (made.bitmap) {
      EXPECT_LE(std::max(made.picture.width, made.picture.height), 256u);
    }

    IWICBitmapDecoder* decoder = nullptr;
    ASSERT_EQ(create_from_dll(glt_windows::decoder_class, IID_IWICBitmapDecoder,
                              reinterpret_cast<void**>(&decoder)),
              S_OK);
    IStream* stream = memory_stream(bytes);
    const HRESULT opened = decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand);
    stream->Release();
    // Both classes must accept or refuse the same bytes, whichever call of the handler's the
    // refusal came from.
    EXPECT_EQ(SUCCEEDED(opened), made.bitmap) << "the decoder and the handler disagree";
    IWICBitmapFrameDecode* frame = nullptr;
    if (SUCCEEDED(opened) && decoder->GetFrame(0, &frame) == S_OK) {
      UINT width = 0, height = 0;
      frame->GetSize(&width, &height);
      // The frame holds one-byte indices, so the width serves as the stride and the buffer has no
      // byte to spare.
      Bytes pixels(std::size_t{width} * height);
      EXPECT_EQ(frame->CopyPixels(nullptr, width, UINT(pixels.size()), pixels.data()), S_OK);
      frame->Release();
    }
    decoder->Release();
  }
}

// As the shell finds it: the extension's handler in the registry, made by COM.
TEST(ThumbnailHandler, IsFoundThroughTheRegistryAfterRegsvr32) {
  enter_apartment();
  ASSERT_EQ(regsvr32({"/s", dll_path()}), 0);
  // A class id in braces takes 38 characters and a terminator, so 64 leave room.
  wchar_t text[64];
  DWORD size = sizeof text;
  // The null value name reads the key's default value, where the handler's class id stands as
  // text.
  ASSERT_EQ(
      RegGetValueW(HKEY_CLASSES_ROOT, L".glt\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}",
                   nullptr, RRF_RT_REG_SZ, nullptr, text, &size),
      ERROR_SUCCESS);
  CLSID handler_class{};
  // The class to create is the one the registry names, not the constant from class_ids.hpp, so the
  // entries themselves are put to the test.
  ASSERT_EQ(CLSIDFromString(text, &handler_class), NOERROR);
  for (const Case& c : cases()) {
    IInitializeWithStream* handler = nullptr;
    ASSERT_EQ(CoCreateInstance(handler_class, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IInitializeWithStream, reinterpret_cast<void**>(&handler)),
              S_OK);
    expect_thumbnail(handler, c, 128);
    handler->Release();
  }
  ASSERT_EQ(regsvr32({"/u", "/s", dll_path()}), 0);
  IUnknown* handler = nullptr;
  // The id read earlier is used again after unregistering; COM must no longer know the class.
  EXPECT_EQ(CoCreateInstance(handler_class, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&handler)),
            REGDB_E_CLASSNOTREG);
}

}  // namespace
}  // namespace windows_desktop
