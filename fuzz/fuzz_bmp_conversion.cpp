// Fuzz harness: any bytes as a capture, through the whole BMP conversion. The bitmap of a capture
// that must convert holds the fixture's pixels bottom-up after its 1078-byte head; any other
// input leaves no bitmap. Every console line ends in LF, and none says the bitmap failed.
#include <cstdint>
#include <cstdlib>

#include "batch/program_rows.hpp"
#include "tests/support/fuzz_workspace.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Workspace workspace;
  const auto [console, bmp] = workspace.convert(data, size, batch::glt2bmp, "F.BMP");
  const auto image = fuzzing::well_formed(data, size);
  if (!fuzzing::well_formed_console(console)) std::abort();
  if (console.find("Could not write") != std::string::npos) std::abort();
  if (!image) {
    if (!bmp.empty()) std::abort();
    return 0;
  }
  const std::size_t w = image->width(), h = image->height();
  if (bmp.size() != 1078 + w * h || bmp[0] != 'B' || bmp[1] != 'M') std::abort();
  const std::vector<std::uint8_t> indices = fuzzing::expected_indices(*image);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      if (bmp[1078 + (h - 1 - y) * w + x] != indices[y * w + x]) std::abort();
    }
  }
  return 0;
}
