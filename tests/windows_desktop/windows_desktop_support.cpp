/*
 * Builds the table of captures once, runs glt2bmp on each in a folder of its own, and keeps the
 * verdict and the picture as GDI reads it. From that picture it computes the thumbnail to expect,
 * without any code of the DLL, and it brings the handler's bitmaps into the same RGB form for
 * comparison. It also reaches the DLL in two ways, directly through its exported class object
 * function and through regsvr32. The table, the loaded module and the COM apartment are each set
 * up at first use and kept until the process ends.
 */
#include "tests/windows_desktop/windows_desktop_support.hpp"

#include <shlwapi.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "tests/support/captures.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace windows_desktop {
namespace {

using testing_support::TempFolder;

// A size beyond the end leaves the bytes whole; nothing is padded.
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

// Works on a copy, so the capture passed in stays intact. The offset must lie inside it.
Bytes changed(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// The BMP read back through GDI, as 32-bit top-down rows.
Picture read_bmp(const std::string& path) {
  Picture picture;
  // LR_CREATEDIBSECTION keeps the file's own colours; without it the bitmap would be converted to
  // suit the display.
  HBITMAP bitmap = static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return picture;
  BITMAP shape{};
  GetObject(bitmap, sizeof shape, &shape);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = shape.bmWidth;
  // A negative height asks GetDIBits for the top row first, the order a Picture has.
  info.bmiHeader.biHeight = -shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> bgra(std::size_t(shape.bmWidth) * shape.bmHeight * 4);
  HDC dc = CreateCompatibleDC(nullptr);
  const int rows = GetDIBits(dc, bitmap, 0, shape.bmHeight, bgra.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  DeleteObject(bitmap);
  // GetDIBits returns the number of rows it copied; anything short of all gives an empty picture.
  if (rows != shape.bmHeight) return picture;
  picture.width = shape.bmWidth, picture.height = shape.bmHeight;
  for (std::size_t i = 0; i < bgra.size(); i += 4)
    picture.rgb.insert(picture.rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
  return picture;
}

Case with_glt2bmp_picture(std::string label, Bytes capture) {
  Case c{std::move(label), std::move(capture), false, {}, {}};
  // A new folder for each capture, so an A.BMP found there can only come from this run.
  TempFolder folder;
  folder.write("A.GLT", c.capture);
  testing_support::run_program(GLT2BMP, {"A.GLT"}, folder.path());
  // The verdict is whether the file exists, not the program's exit status. A refused capture keeps
  // an empty picture and no colours.
  if (folder.names().count("A.BMP") == 0) return c;
  c.shown = true;
  c.picture = read_bmp(folder / "A.BMP");
  // The colours lie at offsets 65 to 832. A capture cut at 100 bytes has 35 of them, and the other
  // 733 count as 0. The resize also drops the planes from this copy.
  Bytes padded = c.capture;
  padded.resize(65 + 768, 0);  // a short capture's missing colours are 0
  for (std::size_t i = 65; i < 65 + 768; ++i) c.colours.push_back(std::uint8_t(padded[i] * 4));
  return c;
}

}  // namespace

const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    std::vector<std::pair<std::string, Bytes>> captures;
    for (const auto& c : testing_support::capture_cases())
      captures.emplace_back(c.label, testing_support::build(c).file_bytes());
    for (const char* name : {"SUNSET", "PAGES", "TEXT"}) {
      captures.emplace_back(std::string("sample ") + name,
                            TempFolder::read_file(std::string(SAMPLES) + "/" + name + ".GLT"));
    }
    // The three samples were added last, so the third from the end is SUNSET; another sample in
    // that list changes this index. It is a copy, because the vector may move its elements as it
    // grows.
    const Bytes sunset = captures[captures.size() - 3].second;
    // 65 bytes are the header alone and 833 the header with the colours. 262976 is one byte short
    // of 833 + 4 * 65536.
    for (const std::size_t size : {65ul, 100ul, 833ul, 100000ul, 262976ul})
      captures.emplace_back("SUNSET cut at " + std::to_string(size), cut(sunset, size));
    // The programs' bad files: the signature, the version, the layout, the width, the header.
    captures.emplace_back("wrong signature", changed(sunset, 1, 'X'));
    for (const std::size_t size : {0ul, 1ul, 2ul, 3ul, 4ul, 64ul})
      captures.emplace_back("cut at " + std::to_string(size), cut(sunset, size));
    // The version is stored low byte first at offsets 2 and 3, so 0x0200 becomes 00 02.
    for (const unsigned version : {1u, 256u, 257u, 0x0200u, 0xFFFFu}) {
      captures.emplace_back("version " + std::to_string(version),
                            changed(changed(sunset, 2, version & 0xFF), 3, version >> 8));
    }
    // Registers begin at offset 4, so offset 34 is registers[30], the memory mode, and offset 24
    // is registers[20], the line offset. 0x08 and 0x0A set just one of the two bits in the chained
    // mask 0x0C.
    captures.emplace_back("layout 0x08", changed(sunset, 34, 0x08));
    captures.emplace_back("layout 0x0A", changed(sunset, 34, 0x0A));
    captures.emplace_back("width 0", changed(sunset, 24, 0));
    captures.emplace_back("text", Bytes{'Q', 'Z', ' ', 'n', 'o', 't', 'e', 's', '\n'});
    std::vector<Case> made;
    for (auto& [label, bytes] : captures) made.push_back(with_glt2bmp_picture(label, bytes));
    return made;
  }();
  return all;
}

// The longer side becomes the limit and the shorter follows in proportion, rounded, at least 1. A
// picture that already fits keeps its size. At limit 16, 2040x32 becomes 16x1, as 32 * 16 / 2040
// rounds to 0.
Picture reduced(const Picture& picture, unsigned limit) {
  const unsigned w = picture.width, h = picture.height;
  Picture out{w, h, {}};
  if (std::max(w, h) > limit) {
    const double scale = double(limit) / std::max(w, h);
    out.width = w >= h ? limit : std::max(1u, unsigned(w * scale + 0.5));
    out.height = w >= h ? std::max(1u, unsigned(h * scale + 0.5)) : limit;
  }
  for (unsigned y = 0; y < out.height; ++y) {
    // Each box ends where the next begins, so every source row counts once. For 204 rows made into
    // 64, row 0 takes 0 to 2 and row 5 takes 15 to 18. The output is never larger than the source,
    // so no box is empty.
    const unsigned top = std::uint64_t{y} * h / out.height;
    const unsigned bottom = std::uint64_t{y + 1} * h / out.height;
    for (unsigned x = 0; x < out.width; ++x) {
      const unsigned left = std::uint64_t{x} * w / out.width;
      const unsigned right = std::uint64_t{x + 1} * w / out.width;
      for (unsigned c = 0; c < 3; ++c) {
        std::uint64_t sum = 0;
        for (unsigned sy = top; sy < bottom; ++sy) {
          for (unsigned sx = left; sx < right; ++sx)
            sum += picture.rgb[(std::size_t{sy} * w + sx) * 3 + c];
        }
        const std::uint64_t count = std::uint64_t{bottom - top} * (right - left);
        // The mean rounded to nearest, halves up: sum 5 over 2 pixels gives (10 + 2) / 4 = 3.
        out.rgb.push_back(std::uint8_t((2 * sum + count) / (2 * count)));
      }
    }
  }
  return out;
}

Picture dib_pixels(HBITMAP bitmap) {
  DIBSECTION section{};
  // For a bitmap that is no DIB section GetObject fills in just the smaller BITMAP, so the size it
  // returns tells the two apart.
  if (GetObject(bitmap, sizeof section, &section) != sizeof section) return {};
  // GetObject gives the height as positive either way: the rows are read as top first, so that
  // a bottom-up section shows its pictures upside down.
  if (section.dsBmih.biBitCount != 32 || section.dsBm.bmBits == nullptr) return {};
  Picture picture{unsigned(section.dsBm.bmWidth), unsigned(section.dsBm.bmHeight), {}};
  const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
  // Reads the section's memory directly, so the bitmap must live until this returns. Rows of
  // 4-byte pixels have no padding.
  for (std::size_t i = 0; i < std::size_t{picture.width} * picture.height; ++i)
    picture.rgb.insert(picture.rgb.end(), {bits[4 * i + 2], bits[4 * i + 1], bits[4 * i]});
  return picture;
}

// No bytes make an empty stream. The caller releases the stream.
IStream* memory_stream(const Bytes& bytes) {
  return SHCreateMemStream(bytes.empty() ? nullptr : bytes.data(), UINT(bytes.size()));
}

std::string dll_path() {
  return GLT_THUMBNAIL_DLL;
}

// Loaded once and not freed, so function pointers taken from it stay valid.
HMODULE thumbnail_dll() {
  static HMODULE module = LoadLibraryA(GLT_THUMBNAIL_DLL);
  return module;
}

// Does what COM does after its registry lookup: class object, factory, instance. The factory is
// released at once, as the new object does not depend on it, and the caller owns the object.
HRESULT create_from_dll(REFCLSID id, REFIID interface_id, void** object) {
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
  auto get = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(thumbnail_dll(), "DllGetClassObject")));
  if (get == nullptr) return E_FAIL;
  IClassFactory* factory = nullptr;
  HRESULT result = get(id, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(result)) return result;
  result = factory->CreateInstance(nullptr, interface_id, object);
  factory->Release();
  return result;
}

int regsvr32(const std::vector<std::string>& arguments) {
  TempFolder folder;
  return testing_support::run_program("C:\\windows\\system32\\regsvr32.exe", arguments,
                                      folder.path())
      .status;
}

// The static makes this happen once per process, for the thread of the first caller, so the tests
// must share one thread.
void enter_apartment() {
  static const HRESULT entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)entered;
}

}  // namespace windows_desktop
