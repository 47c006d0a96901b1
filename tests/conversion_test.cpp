// Every program end to end over every capture of the fixture table: the status, the console
// bytes, the picture's bytes against the format's expectation, and the pixels as an independent
// decoder reads them (giflib, netpbm, libpng and pngcheck).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/expected_pictures.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// The capture case is unused here but keeps the signature the programs table calls through.
// Comparing inside EXPECT_TRUE keeps a mismatch from printing both files whole.
void expect_gif(const TempFolder& folder, const std::string& name, const CaptureCase&,
                const fixture::CaptureImage& image) {
  const Bytes gif = folder.read(name);
  EXPECT_TRUE(gif == expected_gif(image)) << "the GIF bytes differ";
  if (independent_decoders()) expect_shows(decode_gif(gif), image, "giflib");
}

void expect_bmp(const TempFolder& folder, const std::string& name, const CaptureCase&,
                const fixture::CaptureImage& image) {
  EXPECT_TRUE(folder.read(name) == expected_bmp(image)) << "the BMP bytes differ";
  if (independent_decoders()) expect_shows(decode_bmp(folder / name), image, "netpbm");
}

void expect_png(const TempFolder& folder, const std::string& name, const CaptureCase& c,
                const fixture::CaptureImage& image) {
  const Bytes png = folder.read(name);
  const PngRows rows = expect_png_of(png, image);
  // A negative png_filter leaves the filters unchecked; otherwise every row must use that one. A
  // failed ASSERT leaves only this function, so the decoders are skipped but the test goes on to
  // the next capture.
  if (c.png_filter >= 0) {
    for (std::size_t y = 0; y < rows.filters.size(); ++y) {
      ASSERT_EQ(rows.filters[y], c.png_filter) << "row " << y;
    }
  }
  if (!independent_decoders()) return;
  expect_shows(decode_png(png), image, "libpng");
  // Two palette entries can share a colour, so equal RGB pixels do not prove equal indices.
  EXPECT_TRUE(decode_png_indices(png).rgb == indices_of(image)) << "libpng sees other indices";
  EXPECT_EQ(pngcheck_report(folder / name), "");
}

// The programs are held by reference, so filling this table at start-up reads nothing from objects
// that may not be initialised yet.
const struct {
  const ProgramUnderTest& program;
  void (*expect)(const TempFolder&, const std::string&, const CaptureCase&,
                 const fixture::CaptureImage&);
} programs[] = {{gif_program, expect_gif}, {bmp_program, expect_bmp}, {png_program, expect_png}};

TEST(Conversion, EveryCaptureGivesTheExactFileAndPixels) {
  for (const auto& row : programs) {
    for (const CaptureCase& c : capture_cases()) {
      SCOPED_TRACE(std::string(row.program.label) + ": " + c.label);
      // One image is both the input file and the source of the expected picture.
      const fixture::CaptureImage image = build(c);
      // A new folder for every pair keeps a picture from an earlier run from passing for this
      // one's.
      TempFolder folder;
      folder.write("SHOT.GLT", image.file_bytes());
      const RunResult run = run_program(row.program.path, {"SHOT"}, folder.path());
      EXPECT_EQ(run.status, 0);
      const std::string picture = std::string("SHOT.") + row.program.extension;
      // The whole output must match, so one stray byte fails; progress text is expected only from
      // programs that compress.
      EXPECT_EQ(run.out,
                banner(row.program) +
                    lines({"Converting " + folder / "SHOT.GLT", "to " + folder / picture}) +
                    (row.program.compresses ? final_progress() : ""));
      row.expect(folder, picture, c, image);
    }
  }
}

}  // namespace
