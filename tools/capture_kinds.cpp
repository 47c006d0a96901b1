/*
 * Makes the named capture images that the samples and tests draw on. Each maker picks a memory
 * mode and a line offset, which fix the picture's size, then fills the colours and paints every
 * pixel by a formula, or writes the planes directly for the text screens. What looks random comes
 * from a hash of the coordinates, so the images do not change between runs. capture_kinds() lists
 * the makers with a name and a description.
 */
#include "tools/capture_kinds.hpp"

#include <cmath>
#include <cstdint>

namespace fixture {

// A hash of two numbers in unsigned arithmetic, where overflow wraps by definition. Equal inputs
// give equal results, and (0, 0) gives 0.
std::uint32_t scatter(unsigned x, unsigned y) {
  std::uint32_t h = x * 73856093u ^ y * 19349663u;
  // The low bits of a product depend on the low bits of its factors alone. Folding the high bits
  // down mixes them, which matters because callers keep a small remainder or the low byte.
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

namespace {

// Clamps before rounding, so the result fits the 0 to 63 that a colour component may have.
std::uint8_t level(double v) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(63.0, std::fmax(0.0, v))));
}

std::uint8_t clamp_index(double v) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// A ramp of all 256 colours, as a photo's palette is ordered by brightness.
void ramp_colours(CaptureImage& image) {
  // Dividing by 255 makes both ends exact: colour 0 is (0, 6, 20) and colour 255 is (63, 60, 56).
  for (unsigned i = 0; i < 256; ++i) {
    const double t = i / 255.0;
    image.set_colour(i, level(63 * t), level(6 + 54 * t * t), level(20 + 40 * std::sin(2 * t)));
  }
}

// Unrelated colours, as a drawn picture's palette is.
void scattered_colours(CaptureImage& image) {
  // The second argument gives red, green and blue separate values for the same index.
  for (unsigned i = 0; i < 256; ++i)
    image.set_colour(i, scatter(i, 1) % 64, scatter(i, 2) % 64, scatter(i, 3) % 64);
}

// Two slow waves around 128 with a grain of -3 to 3, which stays within 5 to 251. The seed changes
// wavelengths and phase, so each page gets a different picture.
std::uint8_t photo_pixel(unsigned x, unsigned y, double seed) {
  const double smooth = 128 + 80 * std::sin(x / (29.0 + seed) + seed) * std::cos(y / 43.0) +
                        40 * std::sin((x + 2.0 * y) / (71.0 + 3 * seed));
  return clamp_index(smooth + static_cast<int>(scatter(x, y) % 7) - 3);
}

// A logo in the 320x200 mode: rings and bars of a few dozen colours on a plain ground; the
// memory past row 199 left black.
CaptureImage logo() {
  // Line offset 40 means 8 * 40 = 320 pixels a row, and 65536 addressed bytes hold 204 such rows.
  CaptureImage image(chained_mode, 40);
  scattered_colours(image);
  image.paint([](unsigned x, unsigned y) -> std::uint8_t {
    if (y >= 200) return 0;
    const double dx = x - 160.0, dy = y - 100.0, r = std::sqrt(dx * dx + dy * dy);
    // Rings 5 pixels wide take indices 32 to 47. They are tested before the bars, so they win
    // where the two overlap, down to row 179.
    if (r < 80) return static_cast<std::uint8_t>(32 + static_cast<unsigned>(r / 5));
    // Fourteen rows of bars, 18 pixels wide with gaps of 6, in indices 80 to 93.
    if (y > 170 && y < 185 && x % 24 < 18) return static_cast<std::uint8_t>(80 + x / 24);
    return 7;
  });
  return image;
}

CaptureImage chained_photo() {
  CaptureImage image(chained_mode, 40);
  ramp_colours(image);
  image.paint([](unsigned x, unsigned y) { return photo_pixel(x, y, 0); });
  return image;
}

CaptureImage chained_noise() {
  CaptureImage image(chained_mode, 40);
  scattered_colours(image);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(scatter(x, y)); });
  return image;
}

// Four photo-like pages, one below the other, of an unchained 256-colour mode.
CaptureImage photo_pages() {
  CaptureImage image(unchained_mode, 40);
  ramp_colours(image);
  // The 819 rows make pages 0 to 3 of 205 rows, the last one a row shorter. The page number serves
  // as the seed.
  image.paint([](unsigned x, unsigned y) { return photo_pixel(x, y % 205, y / 205); });
  return image;
}

// Four pages of sprites and tiles in 256 colours.
CaptureImage drawn_pages() {
  CaptureImage image(unchained_mode, 40);
  scattered_colours(image);
  image.paint([](unsigned x, unsigned y) -> std::uint8_t {
    // One draw for each 16x16 tile: 0 fills it with random 4x4 blocks, 1 to 4 give a plain colour
    // from 40 to 160 with its top and left edge 3 higher.
    const unsigned tile = scatter(x / 16, y / 16) % 5;
    if (tile == 0) return static_cast<std::uint8_t>(scatter(x / 4, y / 4) % 256);
    return static_cast<std::uint8_t>(tile * 40 + (x % 16 == 0 || y % 16 == 0 ? 3 : 0));
  });
  return image;
}

void text_colours(CaptureImage& image) {
  for (unsigned i = 0; i < 16; ++i) {
    // Bits 4, 2 and 1 of the index switch red, green and blue on at 42, and bit 8 adds 21 to all
    // three: index 4 is (42, 0, 0), index 9 is (21, 21, 63).
    const std::uint8_t hi = (i & 8) ? 21 : 0;
    image.set_colour(i, hi + ((i & 4) ? 42 : 0), hi + ((i & 2) ? 42 : 0), hi + ((i & 1) ? 42 : 0));
  }
}

// A screen full of text: characters and attributes in planes 0 and 1, a font in plane 2.
CaptureImage full_text() {
  CaptureImage image(text_mode, 40);
  text_colours(image);
  const char* words = "The quick brown fox jumps over the lazy dog. C:\\GAMES> DIR /W ";
  // Odd/even addressing puts characters at even offsets of plane 0 and attributes at odd offsets
  // of plane 1, so each cell advances by 2. The 62 is the length of the text; a changed text needs
  // a changed number.
  for (unsigned cell = 0; cell < 80 * 25; ++cell) {
    image.plane(0, static_cast<std::uint16_t>(2 * cell)) =
        static_cast<std::uint8_t>(words[(cell * 7 + cell / 80) % 62]);
    image.plane(1, static_cast<std::uint16_t>(2 * cell + 1)) =
        static_cast<std::uint8_t>(cell / 80 % 2 ? 0x1F : 0x4E);
  }
  // Each character has 32 bytes in the font, of which 16 are used. The top two and bottom two
  // lines stay blank.
  for (unsigned code = 0; code < 256; ++code) {
    for (unsigned line = 0; line < 16; ++line) {
      image.plane(2, static_cast<std::uint16_t>(code * 32 + line)) =
          static_cast<std::uint8_t>(line > 1 && line < 14 ? scatter(code, line) : 0);
    }
  }
  return image;
}

// A text screen whose planes hold noise: nothing to compress.
CaptureImage noisy_text() {
  CaptureImage image(text_mode, 40);
  scattered_colours(image);
  for (unsigned i = 0; i < image.planes.size(); ++i)
    image.planes[i] = static_cast<std::uint8_t>(scatter(i, 77));
  return image;
}

CaptureImage widest() {
  // 255 is the largest line offset a byte holds: 2040 pixels a row, and 32 rows in 65536 bytes.
  CaptureImage image(chained_mode, 255);
  ramp_colours(image);
  image.paint([](unsigned x, unsigned y) {
    // Runs of 6 equal pixels; about one run in nine is raised by 20. The highest index is 199 + 20
    // = 219.
    return static_cast<std::uint8_t>((x / 6 + y * 3) % 200 + (scatter(x / 6, y) % 9 == 0 ? 20 : 0));
  });
  return image;
}

CaptureImage narrowest() {
  // Line offset 1 gives rows of 8 pixels, and the four planes hold 262144 / 8 = 32768 of them.
  CaptureImage image(unchained_mode, 1);
  scattered_colours(image);
  image.paint([](unsigned x, unsigned y) {
    // A slow count of 0 to 63 plus 0, 64 or 128 from a pattern that shifts every 8 rows, so at
    // most 191.
    return static_cast<std::uint8_t>(y / 64 % 64 + (x + y / 8) % 3 * 64);
  });
  return image;
}

// One colour, at index 85, over the whole screen.
CaptureImage flat() {
  CaptureImage image(chained_mode, 40);
  scattered_colours(image);
  image.paint([](unsigned, unsigned) { return std::uint8_t{85}; });
  return image;
}

CaptureImage blocky() {
  CaptureImage image(chained_mode, 40);
  scattered_colours(image);
  image.paint([](unsigned x, unsigned y) {
    // Blocks of 20x17 divide 320x204 evenly into 16 by 12.
    return static_cast<std::uint8_t>(scatter(x / 20, y / 17) % 256);
  });
  return image;
}

// 360 pixels wide, an unchained mode's wider screen, with a scene in 64 shades.
CaptureImage wide_screen() {
  CaptureImage image(unchained_mode, 45);
  ramp_colours(image);
  image.paint([](unsigned x, unsigned y) -> std::uint8_t {
    // The scene repeats every 240 rows. Its top 60 rows take indices 100 to 159, houses 30 to 33
    // and the ground 160 to 167.
    if (y % 240 < 60) return static_cast<std::uint8_t>(y % 240 + 100);
    const bool house = x % 90 > 20 && x % 90 < 70 && y % 240 > 120;
    return static_cast<std::uint8_t>(house ? 30 + x / 90 : 160 + (x + y) / 40 % 8);
  });
  return image;
}

// An ordered dither of 32 colours.
CaptureImage dither() {
  static const std::uint8_t bayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  CaptureImage image(chained_mode, 40);
  ramp_colours(image);
  image.paint([](unsigned x, unsigned y) {
    // The shade counts in sixteenths of a level. x + y reaches 522, which gives 495, and with the
    // largest threshold 510, so the level stays within 0 to 31. At x + y = 100 it is 94, or 5 and
    // 14/16, so 14 of the 16 thresholds lift it to 6.
    const unsigned shade = (x + y) * 31 * 16 / 523 + bayer[y % 4][x % 4];
    return static_cast<std::uint8_t>(shade / 16 % 32);
  });
  return image;
}

// A ramp of 48 levels with random steps: photo-like only just.
CaptureImage ramp48() {
  CaptureImage image(unchained_mode, 40);
  ramp_colours(image);
  image.paint([](unsigned x, unsigned y) {
    // x / 7 reaches 45 and the step adds up to 4, so sums of 48 and 49 wrap to 0 and 1 near the
    // right edge.
    return static_cast<std::uint8_t>((x / 7 + scatter(x, y) % 5) % 48);
  });
  return image;
}

}  // namespace

// The sizes in the descriptions follow from each maker's mode and line offset: 65536 / width rows
// when chained, 262144 / width otherwise. Change them together.
const std::vector<CaptureKind>& capture_kinds() {
  static const std::vector<CaptureKind> kinds = {
      {"LOGO13", "chain-4 320x204: a logo of a few dozen colours", logo},
      {"PHOTO13", "chain-4 320x204: photo-like", chained_photo},
      {"NOISE13", "chain-4 320x204: noise of 256 colours", chained_noise},
      {"PHOTOPG4", "unchained 320x819: four photo-like pages", photo_pages},
      {"DRAWNPG4", "unchained 320x819: four pages of tiles", drawn_pages},
      {"TEXT80", "text 320x819: a screen full of text", full_text},
      {"TEXTNOIS", "text 320x819: planes of noise", noisy_text},
      {"W2040", "chain-4 2040x32: the widest lines", widest},
      {"W8", "unchained 8x32768: the narrowest lines", narrowest},
      {"FLAT", "chain-4 320x204: one colour, index 85", flat},
      {"BLOCKY", "chain-4 320x204: blocks of 20x17", blocky},
      {"W360", "unchained 360x728: a wider screen", wide_screen},
      {"DITHER32", "chain-4 320x204: an ordered dither of 32 colours", dither},
      {"RAMP48", "unchained 320x819: a ramp of 48 levels, random steps", ramp48},
  };
  return kinds;
}

}  // namespace fixture
