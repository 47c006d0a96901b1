// glt2gif end to end: the progress line, and the picture of a capture converted again or cut
// short.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/captures.hpp"
#include "tests/support/expected_pictures.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// The percentages the program shows, one a row, read back from its console output.
[[maybe_unused]] std::vector<long> shown_percentages(const std::string& out) {
  const std::string after = "%\rCompressing : ";
  std::vector<long> shown;
  for (std::size_t at = out.find(after); at != std::string::npos; at = out.find(after, at + 1))
    shown.push_back(std::stol(out.substr(at - 3, 3)));
  return shown;
}

// Row y shows y / H x 100 rounded half away from zero, as a double quotient gives it: on 18
// geometries one row lands on 57.5 %, which the quotient makes 57.4999... and so 57 (rounding
// in whole numbers would say 58). The last row shows (H - 1) / H x 100: below 100 on short
// pictures. The percentages show on a terminal alone: the program runs on a pseudo-terminal.
TEST(GifConversion, ProgressShowsTheRoundedShareOfRowsDone) {
#ifdef _WIN32
  GTEST_SKIP() << "a pipe gets the final progress line alone; the POSIX run shows the percentages "
                  "on a pseudo-terminal";
#else
  struct Case {
    const char* label;
    std::uint8_t memory_mode, line_offset;
    std::vector<std::pair<unsigned, long> > rows;  // row, percentage shown after it
  } cases[] = {
      {"chained 272x240", fixture::chained_mode, 34, {{138, 57}, {139, 58}, {239, 100}}},
      {"unchained 1632x160", fixture::unchained_mode, 204, {{92, 57}, {159, 99}}},
      {"chained 1600x40", fixture::chained_mode, 200, {{23, 57}, {39, 98}}},
      {"widest chained 2040x32", fixture::chained_mode, 255, {{16, 50}, {31, 97}}},
      {"unchained 32x8192", fixture::unchained_mode, 4, {{1024, 13}, {8191, 100}}},  // 12.5 up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fixture::CaptureImage image(c.memory_mode, c.line_offset);
    image.paint([](unsigned x, unsigned y) { return std::uint8_t(x / 16 + y); });
    TempFolder folder;
    folder.write("P.GLT", image.file_bytes());
    RunOptions options;
    options.output_terminal = true;
    const RunResult run = run_program(gif_program.path, {"P"}, folder.path(), options);
    EXPECT_EQ(run.out, on_terminal(banner(gif_program) + lines({"Converting " + folder / "P.GLT",
                                                                "to " + folder / "P.GIF"})) +
                           compression_progress(image.height()));
    const std::vector<long> shown = shown_percentages(run.out);
    ASSERT_EQ(shown.size(), image.height());
    EXPECT_EQ(shown.front(), 0);
    for (const auto& [row, percent] : c.rows) EXPECT_EQ(shown.at(row), percent) << "row " << row;
  }
#endif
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
