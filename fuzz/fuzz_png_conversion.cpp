// Fuzz harness: any bytes as a capture, through the whole PNG conversion. The picture of a capture
// that must convert decodes in libpng to the fixture's pixels and colours, and its console text
// ends in "Compressing : Done."; any other input leaves no picture. Every line ends in LF.
#include <cstdint>
#include <cstdlib>

#include "batch/program_rows.hpp"
#include "tests/support/decoders.hpp"
#include "tests/support/fuzz_workspace.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Workspace workspace;
  const auto [console, png] = workspace.convert(data, size, batch::glt2png, "F.PNG");
  const auto image = fuzzing::well_formed(data, size);
  if (!fuzzing::well_formed_console(console)) std::abort();
  if (fuzzing::ends_in_done(console) != image.has_value()) std::abort();
  if (!image) {
    if (!png.empty()) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> indices = fuzzing::expected_indices(*image);
  const testing_support::DecodedPicture decoded = testing_support::decode_png_indices(png);
  if (!decoded.ok || decoded.width != image->width() || decoded.height != image->height() ||
      decoded.rgb != indices) {
    std::abort();
  }
  if (testing_support::decode_png(png).rgb !=
      testing_support::expected_rgb(indices, image->colours.data())) {
    std::abort();
  }
  return 0;
}
