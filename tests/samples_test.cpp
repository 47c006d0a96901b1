// The bundled samples: they are what mkcapture makes, and every program's picture of each one
// shows, pixel for pixel, the picture the fixture tool laid into its planes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/captures.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;
using Bytes = std::vector<std::uint8_t>;

// Checks the bundled samples from both ends: a fresh mkcapture run must reproduce them byte for
// byte, and each converter's picture of them, read by an independent decoder, must match the
// capture. The picture test puts all samples into one folder, runs each row of readings over it,
// and compares the decoded result with what image_of rebuilds from the capture file. The last test
// pins mkcapture's exit statuses. These names carry no extension; the tests append it.
const char* const sample_names[] = {"SUNSET", "PAGES", "TEXT"};

// The capture file's sections, taken back into the fixture tool's own picture of them.
fixture::CaptureImage image_of(const Bytes& file) {
  // The zeros only stand in until the copies below; the picture's size then follows from the
  // registers in the file.
  fixture::CaptureImage image(0, 0);
  // Each section starts where the one before ends, with lengths taken from the image and not from
  // the file, so the file must hold all three whole.
  const auto registers = file.begin() + 4;  // past the signature and version
  const auto colours = registers + image.registers.size();
  const auto planes = colours + image.colours.size();
  std::copy(registers, colours, image.registers.begin());
  std::copy(colours, planes, image.colours.begin());
  std::copy(planes, planes + image.planes.size(), image.planes.begin());
  return image;
}

TEST(Samples, AreWhatTheFixtureToolMakes) {
  TempFolder folder;
  ASSERT_EQ(run_program(MKCAPTURE, {folder.path()}, folder.path()).status, 0);
  for (const std::string name : sample_names) {
    EXPECT_TRUE(folder.read(name + ".GLT") ==
                TempFolder::read_file(std::string(SAMPLES) + "/" + name + ".GLT"))
        << name << ": run mkcapture samples";
  }
}

// Each program with the independent decoder that reads its pictures.
struct Reading {
  const ProgramUnderTest* program;
  const char* decoder;
  // Takes folder and name rather than bytes, because netpbm is given a path while giflib and
  // libpng are given the file's contents.
  DecodedPicture (*decode)(const TempFolder& folder, const std::string& picture);
};

const Reading readings[] = {
    {&gif_program, "giflib",
     [](const TempFolder& folder, const std::string& picture) {
       return decode_gif(folder.read(picture));
     }},
    {&bmp_program, "netpbm",
     [](const TempFolder& folder, const std::string& picture) {
       return decode_bmp(folder / picture);
     }},
    {&png_program, "libpng",
     [](const TempFolder& folder, const std::string& picture) {
       return decode_png(folder.read(picture));
     }},
};

TEST(Samples, EveryProgramShowsTheirPixels) {
  if (!independent_decoders()) {
    GTEST_SKIP()
        << "no giflib, netpbm or libpng here; scripts/test compares these pictures with the "
           "native build's";
  }
  TempFolder folder;
  for (const std::string name : sample_names) {
    folder.write(name + ".GLT", TempFolder::read_file(std::string(SAMPLES) + "/" + name + ".GLT"));
  }
  for (const Reading& reading : readings) {
    // One run must convert all samples. From the second program on, the folder also holds the
    // earlier programs' pictures, and the status must still be 0.
    EXPECT_EQ(run_program(reading.program->path, {"*"}, folder.path()).status, 0);
    for (const std::string name : sample_names) {
      SCOPED_TRACE(std::string(reading.program->label) + ": " + name);
      const fixture::CaptureImage image = image_of(folder.read(name + ".GLT"));
      // An image of width 0 would have no pixels to compare, so a misread capture stops here.
      ASSERT_EQ(image.width(), 320u);
      const std::string picture = name + "." + reading.program->extension;
      expect_shows(reading.decode(folder, picture), image, reading.decoder);
      if (reading.program == &png_program) {
        EXPECT_EQ(pngcheck_report(folder / picture), "");
      }
    }
  }
}

TEST(FixtureTool, SaysHowItIsUsed) {
  TempFolder folder;
  const RunResult help = run_program(MKCAPTURE, {"--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(help.out.rfind("usage: mkcapture FOLDER", 0), 0u) << help.out;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"--seed", folder.path()}, {"a", "b"}}) {
    EXPECT_EQ(run_program(MKCAPTURE, arguments, folder.path()).status, 2);
  }
  EXPECT_EQ(run_program(MKCAPTURE, {folder / "missing"}, folder.path()).status, 1);
  // The refused calls, the missing folder included, must leave nothing behind.
  EXPECT_TRUE(folder.names().empty());
}

}  // namespace
