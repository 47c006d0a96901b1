// The captures the conversion tests run through every program, one row each.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "tests/support/decoders.hpp"
#include "tools/capture_builder.hpp"

namespace testing_support {

// Turns table rows into synthetic captures and checks decoded pictures against them. A test takes
// a row from capture_cases, has build make the image, runs a program on its file, and hands the
// decoder's result to expect_shows, which derives the expected colours through indices_of. The
// same row gives the same image on each run, since the random numbers are seeded from the row
// itself.
struct CaptureCase {
  const char* label;
  std::uint8_t memory_mode, line_offset;
  // May be empty only where random_planes is true: build calls it otherwise, and calling an empty
  // std::function throws.
  std::function<std::uint8_t(unsigned x, unsigned y, std::mt19937& random)> paint;
  bool random_planes = false;  // fill all four planes with noise instead of painting
  // A negative value leaves the filter unchecked. In PNG's numbering 0 is None and 3 is Average.
  int png_filter = -1;         // the PNG filter type every row must have, where the case pins it
};

inline fixture::CaptureImage build(const CaptureCase& c) {
  fixture::CaptureImage image(c.memory_mode, c.line_offset);
  // Mode 0x0C with line offset 32 gives the seed 32 * 31 + 12 = 1004. Rows that share mode and
  // offset share the seed, and so the colours too.
  std::mt19937 random(c.line_offset * 31u + c.memory_mode);
  // Components stay within 0 to 63, so that four times the value still fits a byte. The colours
  // draw from the generator before the pixels do; swapping the two steps would change the
  // pictures.
  for (std::uint8_t& component : image.colours)
    component = static_cast<std::uint8_t>(random() % 64);
  if (c.random_planes) {
    for (std::uint8_t& byte : image.planes) byte = static_cast<std::uint8_t>(random());
  } else {
    // The generator is passed on by reference, so its state advances from pixel to pixel; a copy
    // would give each pixel the same noise.
    image.paint([&](unsigned x, unsigned y) { return c.paint(x, y, random); });
  }
  return image;
}

// The colour indices of the whole picture, top row first, as the fixture laid them.
inline std::vector<std::uint8_t> indices_of(const fixture::CaptureImage& image) {
  std::vector<std::uint8_t> indices;
  // Pixel (x, y) lands at y * width + x: in a picture 320 wide, (5, 2) is entry 645.
  for (unsigned y = 0; y < image.height(); ++y) {
    for (unsigned x = 0; x < image.width(); ++x) indices.push_back(image.pixel(x, y));
  }
  return indices;
}

// That an independent decoder sees the capture's picture: its size, and every pixel's colour.
inline void expect_shows(const DecodedPicture& decoded, const fixture::CaptureImage& image,
                         const char* decoder) {
  // A failed assertion returns from this function only; the calling test goes on.
  ASSERT_TRUE(decoded.ok) << decoder << ": " << decoded.error;
  EXPECT_EQ(decoded.width, image.width());
  EXPECT_EQ(decoded.height, image.height());
  // Colours are compared, not indices, so two table entries of equal colour look alike here.
  EXPECT_TRUE(decoded.rgb == expected_rgb(indices_of(image), image.colours.data()))
      << decoder << " sees other colours";
}

inline const std::vector<CaptureCase>& capture_cases() {
  using R = std::mt19937;
  // Built on the first call and shared afterwards. The labels' sizes follow from the offset and
  // the mode: 40 * 8 = 320 pixels a row, and 65536 / 320 gives 204 whole rows chained, 262144 /
  // 320 gives 819 unchained. Some tests take entry 0 by position.
  static const std::vector<CaptureCase> cases = {
      {"chained 320x204", fixture::chained_mode, 40,
       [](unsigned x, unsigned y, R& r) { return std::uint8_t((x * x + y * y) / 64 + r() % 2); }},
      {"unchained 320x819", fixture::unchained_mode, 40,
       [](unsigned x, unsigned y, R&) { return std::uint8_t(x / 2 + y / 200 * 50); }},
      {"text mode 320x819", fixture::text_mode, 40, nullptr, true},
      {"tallest 8x32768", fixture::unchained_mode, 1,
       [](unsigned x, unsigned y, R&) { return std::uint8_t(y / 3 + x); }},
      {"widest chained 2040x32", fixture::chained_mode, 255,
       [](unsigned x, unsigned y, R&) { return std::uint8_t(x / 8 ^ y); }},
      {"widest unchained 2040x128", 0x04, 255,
       [](unsigned x, unsigned y, R&) { return std::uint8_t(x % 251 + y); }},
      {"chained 256x256", 0x0C, 32,
       [](unsigned x, unsigned y, R&) { return std::uint8_t(x + 3 * y); }},
      {"single colour", fixture::chained_mode, 40,
       [](unsigned, unsigned, R&) { return std::uint8_t{9}; }},
      {"few-colour noise", fixture::unchained_mode, 40,
       [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 3); }},
      // Packed as tightly as the highest index allows: 1, 3 and 15 take 1, 2 and 4 bits.
      {"2 colours, noise", fixture::chained_mode, 40,
       [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 2); }},
      {"4 colours, a pattern", fixture::chained_mode, 40,
       [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 3 ^ y / 5) % 4); }},
      {"16 colours, stripes", fixture::unchained_mode, 40,
       [](unsigned x, unsigned y, R&) { return std::uint8_t((x + y / 2) % 16); }},
      {"highest index 37 of 38 colours", fixture::chained_mode, 40,
       [](unsigned x, unsigned y, R& r) { return std::uint8_t((x * x + y + r() % 4) % 38); }},
      {"photo-like: smooth shades with noise", fixture::unchained_mode, 40,
       [](unsigned x, unsigned y, R& r) {
         // Stays within 68 and 192: 128 plus or minus 60, plus noise of 0 to 4. Keep any change
         // within 0 to 255, since converting a double outside that range to a byte is undefined.
         return std::uint8_t(128 + 60 * std::sin(x / 30.0) * std::cos(y / 40.0) + r() % 5);
       },
       false, 3},
      {"drawn: flat boxes", fixture::chained_mode, 40,
       [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 40 + y / 30) % 7 * 30 + 5); },
       false, 0},
  };
  return cases;
}

}  // namespace testing_support
