// glt2gif end to end: the console bytes, the GIF bytes, and the pixels as giflib decodes them.
#include <gtest/gtest.h>

#include <array>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/gif_file.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scan_encoder.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// The GIF file for a capture, put together here from its parts.
Bytes expected_gif(const fixture::CaptureImage& image) {
  std::array<std::uint8_t, 768> table;
  for (unsigned i = 0; i < table.size(); ++i) table[i] = std::uint8_t(image.colours[i] * 4);
  return gif_file(image.width(), image.height(), table, ScanEncoder().encode(indices_of(image)));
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
    expect_shows(decode_gif(gif), image, "giflib");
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
