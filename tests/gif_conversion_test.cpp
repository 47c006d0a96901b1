// glt2gif end to end: the console bytes, the GIF bytes, and the pixels as giflib decodes them.
#include <gtest/gtest.h>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scan_encoder.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned value) {
  out.insert(out.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}

// The GIF file for a capture, put together here from its parts.
Bytes expected_gif(const fixture::CaptureImage& image) {
  Bytes file = {'G', 'I', 'F', '8', '7', 'a'};
  put16(file, image.width());
  put16(file, image.height());
  file.insert(file.end(), {0x97, 0, 0});
  for (const std::uint8_t component : image.colours) file.push_back(std::uint8_t(component * 4));
  file.insert(file.end(), {0x2C, 0, 0, 0, 0});
  put16(file, image.width());
  put16(file, image.height());
  file.insert(file.end(), {0x07, 8});
  const Bytes data = ScanEncoder().encode(indices_of(image));
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(0x3B);
  return file;
}

TEST(GifConversion, EveryCaptureGivesTheExactFileAndPixels) {
  for (const CaptureCase& c : capture_cases()) {
    SCOPED_TRACE(c.label);
    const fixture::CaptureImage image = build(c);
    TempFolder folder;
    folder.write("SHOT.GLT", image.file_bytes());
    const RunResult run = run_program(gif_program.path, {"SHOT"}, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              banner(gif_program) +
                  lines({"Converting " + folder / "SHOT.GLT", "to " + folder / "SHOT.GIF"}) +
                  gif_progress(image.height()));
    const Bytes gif = folder.read("SHOT.GIF");
    EXPECT_TRUE(gif == expected_gif(image)) << "the GIF bytes differ";
    if (!independent_decoders()) continue;
    const DecodedPicture decoded = decode_gif(gif);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.width, image.width());
    EXPECT_EQ(decoded.height, image.height());
    EXPECT_TRUE(decoded.rgb == expected_rgb(indices_of(image), image.colours.data()))
        << "giflib sees other colours";
  }
}

TEST(GifConversion, ProgressEndsBelowOneHundredForShortPictures) {
  // After the last row the percentage is (H - 1) / H x 100: 97 for H = 32, 100 for H = 204.
  EXPECT_NE(gif_progress(32).find(" 97%\rCompressing : Done."), std::string::npos);
  EXPECT_NE(gif_progress(204).find("100%\rCompressing : Done."), std::string::npos);
  EXPECT_NE(gif_progress(8192).find(" 13%"), std::string::npos);  // 12.5 rounds up
}

TEST(GifConversion, ConvertingAgainReplacesTheEarlierPicture) {
  TempFolder folder;
  fixture::CaptureImage image = build(capture_cases()[0]);
  folder.write("A.GLT", image.file_bytes());
  run_program(gif_program.path, {"A.GLT"}, folder.path());
  image.colours[0] ^= 1;
  folder.write("A.GLT", image.file_bytes());
  run_program(gif_program.path, {"A.GLT"}, folder.path());
  EXPECT_TRUE(folder.read("A.GIF") == expected_gif(image));
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.GLT", "A.GIF"}));
}

TEST(GifConversion, TruncatedCaptureKeepsWhatItHolds) {
  TempFolder folder;
  const fixture::CaptureImage image = build(capture_cases()[0]);
  Bytes bytes = image.file_bytes();
  const std::size_t kept = 833 + 40000;  // the colour table and part of plane 0
  bytes.resize(kept);
  folder.write("CUT.GLT", bytes);
  fixture::CaptureImage expected = image;
  std::fill(expected.planes.begin() + 40000, expected.planes.end(), 0);
  run_program(gif_program.path, {"CUT"}, folder.path());
  EXPECT_TRUE(folder.read("CUT.GIF") == expected_gif(expected));
}

}  // namespace
