// mkcapture FOLDER: writes the sample captures into FOLDER.
//   SUNSET.GLT  320x200 chain-4 picture; the memory past row 199 holds a rainbow band
//   PAGES.GLT   320-wide unchained capture holding four 320x200 pages, one below the other
//   TEXT.GLT    80x25 text screen with its font, read by the converters as unchained planes
// mkcapture --seeds FOLDER: small and odd captures that the fuzzers start from.
// mkcapture --bench-captures FOLDER: the benchmark's two 320x819 unchained captures.
//   PHOTO.GLT   photo-like: smooth gradients over all 256 colours with a little noise
//   NOISE.GLT   noise of 4 colours
// mkcapture --kinds FOLDER: fourteen kinds of capture (tools/capture_kinds.hpp).
// mkcapture --help: the usage text.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/capture_builder.hpp"
#include "tools/capture_kinds.hpp"

namespace {

using fixture::CaptureImage;
using fixture::scatter;

std::uint8_t level(double v) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(63.0, std::fmax(0.0, v))));
}

// Colours 0..63 sky, 64..127 sea, 128..191 greys, 192..255 a rainbow.
void sunset_colours(CaptureImage& image) {
  for (unsigned i = 0; i < 64; ++i) {
    const double t = i / 63.0;
    image.set_colour(i, level(10 + 53 * t), level(8 + 30 * t * t), level(40 - 30 * t));
    image.set_colour(64 + i, level(4 + 20 * t), level(10 + 25 * t), level(25 + 35 * t));
    image.set_colour(128 + i, level(i), level(i), level(i));
    const double hue = 6.0 * i / 64.0;
    auto ramp = [&](double shift) {
      const double d = std::fabs(std::fmod(hue + shift, 6.0) - 3.0);
      return level(63.0 * std::fmin(1.0, std::fmax(0.0, d - 1.0)));
    };
    image.set_colour(192 + i, ramp(0), ramp(4), ramp(2));
  }
}

CaptureImage sunset() {
  CaptureImage image(fixture::chained_mode, 40);
  sunset_colours(image);
  image.paint([](unsigned x, unsigned y) -> std::uint8_t {
    if (y >= 200) return static_cast<std::uint8_t>(192 + (x / 5) % 64);  // past the screen
    const double dx = x - 160.0, dy = y - 112.0;
    if (y < 120) {
      if (dx * dx + dy * dy < 38.0 * 38.0) return 180;  // the sun
      return static_cast<std::uint8_t>(y * 63 / 120);
    }
    const double wave = std::sin(x / 9.0 + y * 0.7) * (y - 118) / 12.0;
    const bool glitter = std::fabs(dx) < 40 - (y - 120) / 4.0 && std::fmod(y + wave, 6.0) < 2.5;
    return glitter ? 60
                   : static_cast<std::uint8_t>(
                         64 + std::lround(std::fmin(63.0, (y - 120) * 0.8 + wave)));
  });
  return image;
}

CaptureImage pages() {
  CaptureImage image(fixture::unchained_mode, 40);
  sunset_colours(image);
  image.paint([](unsigned x, unsigned y) -> std::uint8_t {
    const unsigned page = y / 200, row = y % 200;
    if (page > 3) return 128 + static_cast<std::uint8_t>((x ^ y) & 63);
    const double dx = x - 160.0, dy = row - 100.0;
    const unsigned ring = static_cast<unsigned>(std::sqrt(dx * dx + dy * dy) / 6);
    const bool mark =
        row > 10 && row < 40 && x > 10 && x < 10 + 20 * (page + 1) && (x - 10) % 20 < 14;
    if (mark) return 191;
    return static_cast<std::uint8_t>(192 + (page * 16 + ring) % 64);
  });
  return image;
}

CaptureImage text_screen() {
  CaptureImage image(fixture::text_mode, 40);
  const char* lines[] = {"GLT2GIF and GLT2BMP sample text screen", "", "C:\\> GLT2GIF SHOTS\\*",
                         "Converting C:\\SHOTS\\GAME.GLT"};
  sunset_colours(image);
  for (unsigned i = 0; i < 16; ++i) {  // the sixteen text colours
    const std::uint8_t hi = (i & 8) ? 21 : 0;
    image.set_colour(i, hi + ((i & 4) ? 42 : 0), hi + ((i & 2) ? 42 : 0), hi + ((i & 1) ? 42 : 0));
  }
  for (unsigned cell = 0; cell < 80 * 25; ++cell) {
    const unsigned row = cell / 80, column = cell % 80;
    char c = ' ';
    if (row < 4 && column < std::string(lines[row]).size()) c = lines[row][column];
    image.plane(0, static_cast<std::uint16_t>(2 * cell)) = static_cast<std::uint8_t>(c);
    image.plane(1, static_cast<std::uint16_t>(2 * cell + 1)) = 0x1F;
  }
  for (unsigned code = 0; code < 256; ++code) {  // a made-up 8x16 font in plane 2
    for (unsigned line = 0; line < 16; ++line) {
      image.plane(2, static_cast<std::uint16_t>(code * 32 + line)) =
          static_cast<std::uint8_t>(line > 1 && line < 14 && code != ' ' ? code * (line + 1) : 0);
    }
  }
  return image;
}

CaptureImage photo() {
  CaptureImage image(fixture::unchained_mode, 40);
  for (unsigned i = 0; i < 256; ++i) {  // a ramp from deep blue to pale yellow
    const double t = i / 255.0;
    image.set_colour(i, level(63 * t), level(8 + 50 * t * t), level(30 + 30 * std::sin(3 * t)));
  }
  image.paint([](unsigned x, unsigned y) -> std::uint8_t {
    const double smooth =
        128 + 70 * std::sin(x / 41.0) * std::cos(y / 57.0) + 45 * std::sin((x + 2.0 * y) / 93.0);
    const int noise = static_cast<int>(scatter(x, y) % 5) - 2;
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, smooth + noise))));
  });
  return image;
}

CaptureImage noise() {
  CaptureImage image(fixture::unchained_mode, 40);
  image.set_colour(1, 63, 0, 0);
  image.set_colour(2, 0, 63, 0);
  image.set_colour(3, 0, 0, 63);
  image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(scatter(x, y) % 4); });
  return image;
}

}  // namespace

// Small and odd captures for the fuzzers to start from: every layout, the extreme widths, the
// version limit, and files cut short at each section.
void write_seeds(const std::string& folder) {
  struct Seed {
    const char* name;
    std::uint8_t mode, offset;
    std::uint16_t version;
    std::size_t size;
  } seeds[] = {
      {"chained", 0x0E, 40, 0x0100, 0},
      {"unchained", 0x06, 40, 0x0100, 0},
      {"text", 0x02, 80, 0x0100, 0},
      {"unsupported", 0x08, 40, 0x0100, 0},
      {"width0", 0x0E, 0, 0x0100, 0},
      {"narrow", 0x06, 1, 0x0100, 0},
      {"wide", 0x0E, 255, 0x0100, 0},
      {"newer", 0x0E, 40, 0x0101, 0},
      {"cut-header", 0x0E, 40, 0x0100, 3},
      {"cut-registers", 0x0E, 40, 0x0100, 40},
      {"cut-colours", 0x0E, 40, 0x0100, 400},
      {"cut-planes", 0x0E, 40, 0x0100, 100000},
      // The register block and nothing more; a byte short of complete; versions whose two
      // bytes, read in the wrong order, land on the other side of the limit.
      {"registers-only", 0x0E, 40, 0x0100, 65},
      {"byte-short", 0x06, 40, 0x0100, 262976},
      {"version-0x0200", 0x0E, 40, 0x0200, 0},
      {"version-0x0002", 0x0E, 40, 0x0002, 0},
  };
  for (const Seed& seed : seeds) {
    CaptureImage image(seed.mode, seed.offset);
    image.version = seed.version;
    sunset_colours(image);
    image.paint([](unsigned x, unsigned y) { return static_cast<std::uint8_t>(x * 3 + y); });
    std::vector<std::uint8_t> bytes = image.file_bytes();
    if (seed.size != 0) bytes.resize(seed.size);
    fixture::write_file(folder + seed.name + ".GLT", bytes);
  }
}

constexpr const char* usage =
    "usage: mkcapture FOLDER          writes the samples SUNSET.GLT, PAGES.GLT and TEXT.GLT\n"
    "       mkcapture --seeds FOLDER  writes small and odd captures for the fuzzers to start from\n"
    "       mkcapture --bench-captures FOLDER\n"
    "                                 writes the benchmark's PHOTO.GLT and NOISE.GLT (320x819)\n"
    "       mkcapture --kinds FOLDER  writes fourteen kinds of capture, for the benchmark\n"
    "       mkcapture --help          shows this text\n";

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
  const bool seeds = argc == 3 && first == "--seeds";
  const bool bench = argc == 3 && first == "--bench-captures";
  const bool kinds = argc == 3 && first == "--kinds";
  if (!seeds && !bench && !kinds && (argc != 2 || first.starts_with("-"))) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    if (seeds) {
      write_seeds(std::string(argv[2]) + "/");
      return 0;
    }
    if (kinds) {
      for (const fixture::CaptureKind& kind : fixture::capture_kinds())
        fixture::write_file(std::string(argv[2]) + "/" + kind.name + ".GLT",
                            kind.make().file_bytes());
      return 0;
    }
    if (bench) {
      const std::string folder = std::string(argv[2]) + "/";
      fixture::write_file(folder + "PHOTO.GLT", photo().file_bytes());
      fixture::write_file(folder + "NOISE.GLT", noise().file_bytes());
      return 0;
    }
    const std::string folder = first + "/";
    fixture::write_file(folder + "SUNSET.GLT", sunset().file_bytes());
    fixture::write_file(folder + "PAGES.GLT", pages().file_bytes());
    fixture::write_file(folder + "TEXT.GLT", text_screen().file_bytes());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "mkcapture: %s\n", error.what());
    return 1;
  }
  return 0;
}
