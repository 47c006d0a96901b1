// glt2bmp end to end: the sizes in the header of the known geometries.
#include <gtest/gtest.h>

#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"
#include "tools/capture_builder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// Each image size is width times height at one byte a pixel, 320 * 204 = 65280 in the first case;
// the 1078 more are the headers and the 256-colour palette, 14 + 40 + 256 * 4.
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
    ASSERT_EQ(bmp.size(), c.file_size);
    // Reads four bytes, low byte first: 66358 is stored as 36 03 01 00 in hexadecimal. The size
    // check above must stop a short file before this indexes up to byte 37.
    auto field = [&](unsigned at) {
      return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
    };
    EXPECT_EQ(static_cast<std::uint32_t>(field(2)), c.file_size);
    EXPECT_EQ(static_cast<std::uint32_t>(field(34)), c.image_size);
  }
}

}  // namespace
