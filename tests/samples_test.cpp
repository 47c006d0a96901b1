// The bundled samples: they are what mkcapture makes, and they convert into pictures that giflib
// opens, and into PNGs in which libpng sees the very pixels giflib sees.
#include <gtest/gtest.h>

#include "tests/support/decoders.hpp"
#include "tests/support/programs.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/temp_folder.hpp"

namespace {

using namespace testing_support;

TEST(Samples, AreWhatTheFixtureToolMakesAndConvert) {
  TempFolder folder;
  const std::string samples = SAMPLES;
  ASSERT_EQ(run_program(MKCAPTURE, {folder.path()}, folder.path()).status, 0);
  for (const std::string name : {"SUNSET", "PAGES", "TEXT"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> made = folder.read(name + ".GLT");
    EXPECT_TRUE(made == TempFolder::read_file(samples + "/" + name + ".GLT"))
        << "run mkcapture samples";
  }
  EXPECT_EQ(run_program(gif_program.path, {"*"}, folder.path()).status, 0);
  EXPECT_EQ(run_program(png_program.path, {"*"}, folder.path()).status, 0);
  for (const std::string name : {"SUNSET", "PAGES", "TEXT"}) {
    if (!independent_decoders()) break;
    const DecodedPicture picture = decode_gif(folder.read(name + ".GIF"));
    EXPECT_TRUE(picture.ok) << name << ": " << picture.error;
    EXPECT_EQ(picture.width, 320u);
    const DecodedPicture png = decode_png(folder.read(name + ".PNG"));
    EXPECT_TRUE(png.ok) << name << ": " << png.error;
    EXPECT_TRUE(png.rgb == picture.rgb) << name << ": libpng and giflib see other pixels";
    EXPECT_EQ(pngcheck_report(folder / (name + ".PNG")), "") << name;
  }
}

}  // namespace
