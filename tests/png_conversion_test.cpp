// glt2png end to end: the compression each kind of picture gets, a picture converted again or cut
// short, and the smallest mode; each picture's chunks and scanlines as read here, its pixels as
// libpng decodes them, and pngcheck's verdict.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/expected_pictures.hpp"
#include "tests/support/png_file.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// What libpng and pngcheck make of the picture.
void expect_decoders_read(const TempFolder& folder, const std::string& name,
                          const fixture::CaptureImage& image) {
  if (!independent_decoders()) return;
  const Bytes png = folder.read(name);
  expect_shows(decode_png(png), image, "libpng");
  const DecodedPicture indices = decode_png_indices(png);
  EXPECT_TRUE(indices.rgb == indices_of(image)) << "libpng sees other colour indices";
  EXPECT_EQ(pngcheck_report(folder / name), "");
}

// The compression follows the picture: a full search at level 6 for drawn pictures, level 4 for
// filtered data for noise of at most 16 colours, level 2 for noise of more, each without a filter;
// run-length matching for photo-like pictures, each row behind the one predicting filter that
// suits the picture best. zlib's header says which setting: its level class is 0 for Z_RLE, 1 for
// levels 2 to 5 and 2 for level 6, in the top two bits of the second byte.
TEST(PngConversion, CompressionFollowsThePicture) {
  using R = std::mt19937;
  constexpr int predicting = -1;  // one of Sub, Up, Average and Paeth, the same for every row
  const struct {
    CaptureCase capture;
    unsigned level_class;
    int filter;
  } cases[] = {
      {{"noise of 4 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 4); }},
       1,
       0},
      {{"noise of 16 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 16); }},
       1,
       0},
      {{"noise of 17 colours", fixture::unchained_mode, 40,
        [](unsigned, unsigned, R& r) { return std::uint8_t(r() % 17); }},
       1,
       0},
      {{"photo-like: a ramp of 200 colours with noise", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R& r) { return std::uint8_t((x + y) % 200 + r() % 8); }},
       0,
       predicting},
      {{"drawn in 200 colours", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 8 + y) % 200); }},
       2,
       0},
      {{"drawn in 4 colours", fixture::unchained_mode, 40,
        [](unsigned x, unsigned y, R&) { return std::uint8_t((x / 4 + y / 4) % 4); }},
       2,
       0},
      {{"noise of 256 colours", fixture::text_mode, 40, nullptr, true}, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capture.label);
    const fixture::CaptureImage image = build(c.capture);
    TempFolder folder;
    folder.write("A.GLT", image.file_bytes());
    run_program(png_program.path, {"A"}, folder.path());
    const Bytes png = folder.read("A.PNG");
    const PngParts parts = png_parts(png);
    ASSERT_EQ(parts.zlib_header.size(), 2u);
    EXPECT_EQ(parts.zlib_header[1] >> 6, c.level_class);
    const PngRows rows = expect_png_of(png, image);
    ASSERT_FALSE(rows.filters.empty());
    const int first = rows.filters.front();
    if (c.filter == predicting) {
      EXPECT_GE(first, 1);
    } else {
      EXPECT_EQ(first, c.filter);
    }
    EXPECT_EQ(std::size_t(std::count(rows.filters.begin(), rows.filters.end(), first)),
              rows.filters.size());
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

// glt2png --smallest over one capture: its console text after the banner.
std::string convert_smallest(const TempFolder& folder, const std::string& capture) {
  const RunResult run = run_program(png_program.path, {"--smallest", capture}, folder.path());
  EXPECT_EQ(run.status, 0);
  return run.out.substr(std::min(run.out.size(), banner(png_program).size()));
}

// The same indices, colours, depth and palette as the usual picture, one IDAT chunk, never a byte
// more, and the same lines on the console: the progress counts the rows once, however many times
// the search compresses them.
TEST(PngSmallest, IsNeverLargerThanTheUsualPictureAndShowsTheSame) {
  for (const CaptureCase& c : capture_cases()) {
    SCOPED_TRACE(c.label);
    const fixture::CaptureImage image = build(c);
    TempFolder usual, smallest;
    usual.write("A.GLT", image.file_bytes());
    smallest.write("A.GLT", image.file_bytes());
    EXPECT_EQ(run_program(png_program.path, {"A"}, usual.path()).status, 0);
    EXPECT_EQ(convert_smallest(smallest, "A.GLT"),
              lines({"Converting " + smallest / "A.GLT", "to " + smallest / "A.PNG"}) +
                  compression_progress(image.height()));
    const Bytes png = smallest.read("A.PNG");
    expect_png_of(png, image);
    EXPECT_LE(png.size(), usual.read("A.PNG").size());
    const PngParts parts = png_parts(png);
    EXPECT_EQ(std::count_if(parts.chunks.begin(), parts.chunks.end(),
                            [](const PngChunk& chunk) { return chunk.type == "IDAT"; }),
              1);
    expect_decoders_read(smallest, "A.PNG", image);
  }
}

}  // namespace
