// glt2png end to end: the console bytes, the file's chunks and scanlines as read here, the pixels
// as libpng decodes them, and pngcheck's verdict.
#include <gtest/gtest.h>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

Bytes expected_palette(const fixture::CaptureImage& image) {
  Bytes palette;
  for (const std::uint8_t component : image.colours) palette.push_back(std::uint8_t(component * 4));
  return palette;
}

// Every row behind the filter-type byte 0 (None), top row first.
Bytes expected_scanlines(const fixture::CaptureImage& image) {
  Bytes scanlines;
  for (unsigned y = 0; y < image.height(); ++y) {
    scanlines.push_back(0);
    for (unsigned x = 0; x < image.width(); ++x) scanlines.push_back(image.pixel(x, y));
  }
  return scanlines;
}

// Signature, IHDR, PLTE, one or more IDAT, IEND and nothing else, every CRC right, and the
// capture's rows inside.
void expect_png_of(const Bytes& png, const fixture::CaptureImage& image) {
  const PngParts parts = png_parts(png);
  ASSERT_TRUE(parts.signature);
  EXPECT_TRUE(parts.framed) << "bytes after the last chunk, or a chunk cut short";
  ASSERT_GE(parts.chunks.size(), 4u);
  const PngChunk& header = parts.chunks.front();
  EXPECT_EQ(header.type, "IHDR");
  EXPECT_EQ(header.data, palette_header(image.width(), image.height()));
  EXPECT_EQ(parts.chunks[1].type, "PLTE");
  EXPECT_EQ(parts.chunks[1].data, expected_palette(image));
  for (std::size_t i = 2; i + 1 < parts.chunks.size(); ++i) {
    EXPECT_EQ(parts.chunks[i].type, "IDAT") << "chunk " << i;
    EXPECT_FALSE(parts.chunks[i].data.empty()) << "chunk " << i;
  }
  EXPECT_EQ(parts.chunks.back().type, "IEND");
  EXPECT_TRUE(parts.chunks.back().data.empty());
  for (const PngChunk& chunk : parts.chunks) EXPECT_TRUE(chunk.crc_matches) << chunk.type;
  ASSERT_TRUE(parts.inflated) << "the IDAT data is no whole zlib stream";
  EXPECT_TRUE(parts.scanlines == expected_scanlines(image)) << "the scanlines differ";
}

TEST(PngConversion, EveryCaptureGivesItsRowsAndPixels) {
  for (const CaptureCase& c : capture_cases()) {
    SCOPED_TRACE(c.label);
    const fixture::CaptureImage image = build(c);
    TempFolder folder;
    folder.write("SHOT.GLT", image.file_bytes());
    const RunResult run = run_program(png_program.path, {"SHOT"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              banner(png_program) +
                  lines({"Converting " + folder / "SHOT.GLT", "to " + folder / "SHOT.PNG"}) +
                  compression_progress(image.height()));
    const Bytes png = folder.read("SHOT.PNG");
    expect_png_of(png, image);
    if (!independent_decoders()) continue;
    expect_shows(decode_png(png), image, "libpng");
    const DecodedPicture indices = decode_png_indices(png);
    EXPECT_TRUE(indices.rgb == indices_of(image)) << "libpng sees other colour indices";
    EXPECT_EQ(pngcheck_report(folder / "SHOT.PNG"), "");
  }
}

// The compression follows the picture: a full search at level 6 for drawn pictures, run-length
// matching for noise of at most 16 colours, level 2 for the rest. zlib's header says which: its
// level class is 0 for Z_RLE, 1 for level 2 and 2 for level 6, in the top two bits of the second
// byte.
TEST(PngConversion, CompressionFollowsThePicture) {
  using R = std::mt19937;
  const struct {
    CaptureCase capture;
    unsigned level_class;
  } cases[] = {
      {{"noise of 4 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 4); }},
       0},
      {{"noise of 16 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 16); }},
       0},
      {{"noise of 17 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 17); }},
       1},
      {{"photo-like: a ramp of 200 colours with noise", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R& r) { return std::uint8_t((x + y) % 200 + r() % 8); }},
       1},
      {{"drawn in 200 colours", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 8 + y) % 200); }},
       2},
      {{"drawn in 4 colours", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 4 + y / 4) % 4); }},
       2},
      {{"noise of 256 colours", fixture::text_mode, 40, nullptr, true}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capture.label);
    const fixture::CaptureImage image = build(c.capture);
    TempFolder folder;
    folder.write("A.GLT", image.file_bytes());
    run_program(png_program.path, {"A"}, folder.path());
    const PngParts parts = png_parts(folder.read("A.PNG"));
    ASSERT_EQ(parts.zlib_header.size(), 2u);
    EXPECT_EQ(parts.zlib_header[1] >> 6, c.level_class);
    EXPECT_TRUE(parts.scanlines == expected_scanlines(image));
  }
}

TEST(PngConversion, ConvertingAgainReplacesTheEarlierPicture) {
  TempFolder folder;
  fixture::CaptureImage image = build(capture_cases()[0]);
  folder.write("A.GLT", image.file_bytes());
  run_program(png_program.path, {"A.GLT"}, folder.path());
  image.colours[0] ^= 1;
  folder.write("A.GLT", image.file_bytes());
  run_program(png_program.path, {"A.GLT"}, folder.path());
  expect_png_of(folder.read("A.PNG"), image);
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", "A.PNG"}));
}

TEST(PngConversion, TruncatedCaptureKeepsWhatItHolds) {
  TempFolder folder;
  const fixture::CaptureImage image = build(capture_cases()[0]);
  Bytes bytes = image.file_bytes();
  bytes.resize(833 + 40000);  // the colour table and part of plane 0
  folder.write("CUT.GLT", bytes);
  fixture::CaptureImage expected = image;
  std::fill(expected.planes.begin() + 40000, expected.planes.end(), 0);
  run_program(png_program.path, {"CUT"}, folder.path());
  expect_png_of(folder.read("CUT.PNG"), expected);
}

}  // namespace
