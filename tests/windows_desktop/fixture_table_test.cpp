// The table the other tests run over, as glt2bmp.exe judges it: were glt2bmp.exe not to run, every
// row would count as refused and the handler's tests would hold without a picture.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/windows_desktop/windows_desktop_support.hpp"

namespace windows_desktop {
namespace {

TEST(FixtureTable, Glt2bmpShowsTheCapturesAndRefusesTheBadFiles) {
  const std::set<std::string> refused = {
      "wrong signature", "cut at 0",    "cut at 1",    "cut at 2",    "cut at 3",
      "cut at 4",        "cut at 64",   "version 257", "version 512", "version 65535",
      "layout 0x08",     "layout 0x0A", "width 0",     "text"};
  std::size_t shown = 0;
  for (const Case& c : cases()) {
    EXPECT_EQ(c.shown, refused.count(c.label) == 0) << c.label;
    if (!c.shown) continue;
    ++shown;
    EXPECT_EQ(c.picture.rgb.size(), std::size_t{c.picture.width} * c.picture.height * 3) << c.label;
    EXPECT_GT(c.picture.width, 0u) << c.label << ": GDI read no picture";
  }
  EXPECT_EQ(shown + refused.size(), cases().size());
}

}  // namespace
}  // namespace windows_desktop
