// glt2bmp end to end: the console bytes, the BMP bytes, and the pixels as netpbm reads them.
#include <gtest/gtest.h>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// Appends value lowest byte first, so 1078 (0x436) with size 4 becomes 36 04 00 00. A size above 4
// would shift a 32-bit value by its full width, which is undefined.
void put(Bytes& out, std::uint32_t value, unsigned size) {
  for (unsigned i = 0; i < size; ++i) out.push_back(std::uint8_t(value >> 8 * i));
}

// The bitmap for a capture, put together here field by field.
Bytes expected_bmp(const fixture::CaptureImage& image) {
  const std::uint32_t w = image.width(), h = image.height();
  Bytes file = {'B', 'M'};
  // The order of the pairs is the file layout: a 14-byte file header, then a 40-byte info header.
  // The pixels start at 1078 = 14 + 40 + 256 * 4, right after the palette.
  for (const auto& [value, size] :
       std::vector<std::pair<std::uint32_t, unsigned>>{{1078 + w * h, 4},
                                                       {0, 4},
                                                       {1078, 4},
                                                       {40, 4},
                                                       {w, 4},
                                                       {h, 4},
                                                       {1, 2},
                                                       {8, 2},
                                                       {0, 4},
                                                       {w * h, 4},
                                                       {w, 4},
                                                       {h, 4},
                                                       {256, 4},
                                                       {256, 4}}) {
    put(file, value, size);
  }
  // Palette entries go out as blue, green, red and a zero byte, the reverse of the capture's
  // order. Components are scaled by 4, so 63 becomes 252; from 64 up the cast would wrap.
  for (unsigned i = 0; i < 256; ++i) {
    const std::uint8_t* rgb = &image.colours[3 * i];
    file.insert(file.end(),
                {std::uint8_t(rgb[2] * 4), std::uint8_t(rgb[1] * 4), std::uint8_t(rgb[0] * 4), 0});
  }
  // BMP stores the bottom row first. The test-then-decrement lets the unsigned y reach row 0 and
  // stop. No row padding is written, so the width has to be a multiple of four, as 320 and 256
  // are.
  for (unsigned y = h; y-- > 0;) {
    for (unsigned x = 0; x < w; ++x) file.push_back(image.pixel(x, y));
  }
  return file;
}

TEST(BmpConversion, EveryCaptureGivesTheExactFileAndPixels) {
  for (const CaptureCase& c : capture_cases()) {
    SCOPED_TRACE(c.label);
    const fixture::CaptureImage image = build(c);
    TempFolder folder;
    folder.write("SHOT.GLT", image.file_bytes());
    // The argument has no extension, so the console lines checked below also prove that .GLT was
    // added and the full path printed.
    const RunResult run = run_program(bmp_program.path, {"SHOT"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, banner(bmp_program) + lines({"Converting " + folder / "SHOT.GLT",
                                                    "to " + folder / "SHOT.BMP"}));
    const Bytes bmp = folder.read("SHOT.BMP");
    EXPECT_TRUE(bmp == expected_bmp(image)) << "the BMP bytes differ";
    // The byte comparison has already run here; only the second opinion on the pixels is skipped
    // without the outside decoders.
    if (!independent_decoders()) continue;
    expect_shows(decode_bmp(folder / "SHOT.BMP"), image, "netpbm");
  }
}

// Image sizes are whole rows only: 320 * 204 = 65280 leaves the last 256 bytes of a 65536-byte
// capture area out.
TEST(BmpConversion, SizesOfTheKnownGeometries) {
  struct Case {
    std::uint8_t mode, offset;
    std::uint32_t file_size, image_size;
  } cases[] = {
      {fixture::chained_mode, 40, 1078 + 65280, 65280},
      {fixture::unchained_mode, 40, 1078 + 320 * 819, 320 * 819},
      {0x0C, 32, 1078 + 65536, 65536},  // does not fit 16 bits
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write("A.GLT", fixture::CaptureImage(c.mode, c.offset).file_bytes());
    run_program(bmp_program.path, {"A"}, folder.path());
    const Bytes bmp = folder.read("A.BMP");
    // Has to be an assertion that stops the test: field() indexes up to byte 37 and would run past
    // a missing or short file.
    ASSERT_EQ(bmp.size(), c.file_size);
    // Reads four bytes, lowest first. The bytes promote to int, hence the casts back to unsigned
    // before comparing. Offset 2 holds the file size, offset 34 the image size.
    auto field = [&](unsigned at) {
      return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
    };
    EXPECT_EQ(static_cast<std::uint32_t>(field(2)), c.file_size);
    EXPECT_EQ(static_cast<std::uint32_t>(field(34)), c.image_size);
  }
}

}  // namespace
