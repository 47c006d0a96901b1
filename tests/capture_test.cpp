// Names, layouts, geometry, and the adapter's pixel addressing.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "batch/batch.hpp"
#include "capture/video_memory.hpp"
#include "convert/picture_name.hpp"
#include "tools/capture_builder.hpp"

namespace {

using capture::Layout;

// The new extension is in lower case only if the old one has a letter and no capital: g1t gives
// gif, while 123, an empty extension or none at all give GIF.
TEST(OutputName, CutsAtTheLastDotOfTheFileNameOnly) {
  struct Case {
    const char* capture;
    const char* output;
  } cases[] = {
      {"/caps/A.GLT", "/caps/A.GIF"},
      {"/caps.old/A.GLT", "/caps.old/A.GIF"},
      {"/caps.old/A", "/caps.old/A.GIF"},  // never the folder's dot
      {"/caps/a.b.glt", "/caps/a.b.gif"},  // a lower-case extension gives a lower-case one
      {"/caps/sun set.glt", "/caps/sun set.gif"},
      {"/caps/x.Glt", "/caps/x.GIF"},  // any capital: upper case, as every other capture
      {"/caps/x.gLT", "/caps/x.GIF"},
      {"/caps/x.g1t", "/caps/x.gif"},
      {"/caps/x.123", "/caps/x.GIF"},  // no letter to take the case of
      {"/caps.old/a", "/caps.old/a.GIF"},
      {"/caps.glt/A", "/caps.glt/A.GIF"},
      {"/caps/A.", "/caps/A.GIF"},
      {"/caps/.GLT", "/caps/.GIF"},
#ifdef _WIN32  // either separator, and the drive's colon
      {"C:\\CAPS\\A.GLT", "C:\\CAPS\\A.GIF"},
      {"C:\\CAPS.OLD\\A", "C:\\CAPS.OLD\\A.GIF"},
      {"C:\\CAPS.OLD/A", "C:\\CAPS.OLD/A.GIF"},
      {"C:A", "C:A.GIF"},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(convert::picture_name_for(c.capture, "GIF"), c.output);
  // A third argument replaces the capture's folder. The case still follows the capture's own
  // extension, so PNG comes out as png for a.glt.
  EXPECT_EQ(convert::picture_name_for("/caps/a.glt", "PNG", "/out/"), "/out/a.png");
  EXPECT_EQ(convert::picture_name_for("/caps/A.GLT", "PNG", "/out/"), "/out/A.PNG");
}

// Only the part after the last separator is searched for a dot, so x.d/A still gains .GLT. The
// added extension is in capitals even after a lower-case name.
TEST(SearchMask, AddsTheDefaultExtensionToALastComponentWithoutDot) {
  struct Case {
    const char* argument;
    const char* mask;
  } cases[] = {
      {"A", "A.GLT"},         {"A.*", "A.*"},
      {"*", "*.GLT"},         {"../shots/a", "../shots/a.GLT"},
      {"x.d/A", "x.d/A.GLT"}, {"shots/*.glt", "shots/*.glt"},
  };
  for (const Case& c : cases) EXPECT_EQ(batch::search_mask(c.argument), c.mask);
}

// Bit 0x08 of the memory mode is chain 4 and 0x04 odd/even disable: both set is chained, 0x08
// alone unsupported, 0x08 clear unchained. Width is 8 times the line offset. Height is the whole
// rows that fit: 65536 / 320 = 204 chained, 65536 / 80 = 819 unchained, where four pixels share an
// offset. A line offset of 0 must give 0 by 0, not a division by zero.
TEST(Layout, ComesFromChain4AndOddEvenDisable) {
  struct Case {
    std::uint8_t memory_mode, line_offset;
    Layout layout;
    std::uint16_t width, height;
  } cases[] = {
      {0x0E, 40, Layout::chained, 320, 204},   {0x0C, 32, Layout::chained, 256, 256},
      {0x06, 40, Layout::unchained, 320, 819}, {0x02, 40, Layout::unchained, 320, 819},
      {0x00, 1, Layout::unchained, 8, 32768},  {0xF6, 255, Layout::unchained, 2040, 128},
      {0x0E, 255, Layout::chained, 2040, 32},  {0x06, 0, Layout::unchained, 0, 0},
      {0x08, 40, Layout::unsupported, 0, 0},   {0x0A, 40, Layout::unsupported, 0, 0},
  };
  for (const Case& c : cases) {
    capture::Registers registers;
    registers.bytes[30] = c.memory_mode;
    registers.bytes[20] = c.line_offset;
    const Layout layout = capture::classify(registers);
    EXPECT_EQ(layout, c.layout) << int{c.memory_mode};
    // An unsupported layout has no geometry to ask for, so the zeros in those rows are never
    // compared.
    if (layout == Layout::unsupported) continue;
    const capture::Geometry size = capture::geometry(registers, layout);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

// Chained, the address y * width + x holds the plane in its low two bits; the offset is the
// address with those bits cleared, plus its top two bits. Pixel 3,192 at width 256 is address
// 49155: plane 3, offset 49152 + 3. Unchained, the plane is x % 4 and the offset y * width / 4 + x
// / 4, so 5,2 at width 320 is plane 1, offset 160 + 1.
TEST(Locate, FollowsTheAdaptersAddressing) {
  struct Case {
    Layout layout;
    std::uint16_t width, x, y;
    unsigned plane;
    std::uint16_t offset;
  } cases[] = {
      {Layout::chained, 320, 0, 0, 0, 0},           {Layout::chained, 320, 5, 0, 1, 4},
      {Layout::chained, 320, 64, 51, 0, 16384 + 1}, {Layout::chained, 256, 0, 128, 0, 32768 + 2},
      {Layout::chained, 256, 3, 192, 3, 49152 + 3}, {Layout::chained, 256, 255, 255, 3, 65535},
      {Layout::unchained, 320, 5, 2, 1, 161},       {Layout::unchained, 8, 7, 32767, 3, 65535},
  };
  for (const Case& c : cases) {
    const capture::Location at = capture::locate(c.layout, c.width, c.x, c.y);
    EXPECT_EQ(at.plane, c.plane) << c.x << "," << c.y;
    EXPECT_EQ(at.offset, c.offset) << c.x << "," << c.y;
  }
}

// Whole rows against the fixture builder's own addressing, over planes of random bytes: rows that
// cross from one 16 KB quarter of the chain-4 addresses to the next, and unchained rows that wrap
// past offset 65535.
TEST(PictureRow, HoldsThePixelsTheAdapterAddresses) {
  const struct {
    std::uint8_t memory_mode, line_offset;
  } cases[] = {{fixture::chained_mode, 40},   {fixture::chained_mode, 32},
               {fixture::chained_mode, 255},  {fixture::unchained_mode, 40},
               {fixture::unchained_mode, 1},  {fixture::unchained_mode, 255},
               {fixture::unchained_mode, 96}, {fixture::text_mode, 80}};
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(3);
  for (const auto& c : cases) {
    fixture::CaptureImage image(c.memory_mode, c.line_offset);
    for (std::uint8_t& byte : image.planes) byte = static_cast<std::uint8_t>(random());
    capture::Registers registers;
    std::copy(image.registers.begin(), image.registers.end(), registers.bytes.begin());
    const Layout layout = capture::classify(registers);
    const capture::Picture picture(layout, capture::geometry(registers, layout),
                                   image.planes.data());
    // The loop below takes its row count from the fixture, so unequal heights must stop the test
    // before it asks the picture for rows it lacks.
    ASSERT_EQ(picture.geometry().height, image.height());
    std::vector<std::uint8_t> row(image.width());
    for (std::uint16_t y = 0; y < image.height(); ++y) {
      picture.row(y, row.data());
      for (std::uint16_t x = 0; x < image.width(); ++x) {
        ASSERT_EQ(row[x], image.pixel(x, y)) << int{c.line_offset} << ": " << x << "," << y;
        ASSERT_EQ(row[x], picture.pixel(x, y)) << int{c.line_offset} << ": " << x << "," << y;
      }
    }
  }
}

}  // namespace
