// Fuzz harness: any bytes as a capture file, read once and examined as the programs examine it,
// then every pixel fetched. A capture that must convert gives the fixture's pixels.
#include <cstdint>
#include <cstdlib>

#include "convert/convert.hpp"
#include "convert/picture_file.hpp"
#include "tests/support/fuzz_workspace.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Workspace workspace;
  workspace.write("F.GLT", data, size);
  const platform::FileBytes file =
      platform::read_file(workspace.path("F.GLT"), capture::complete_size);
  convert::PictureFile destination(workspace.path("F.GLT"), workspace.path("F.GIF"));
  const convert::Examination found = convert::examine(file, destination);
  const auto image = fuzzing::well_formed(data, size);
  if ((found.refusal == convert::Refusal::none) != image.has_value()) std::abort();
  if (!image) return 0;
  const capture::Picture picture = found.capture.picture();
  const std::vector<std::uint8_t> expected = fuzzing::expected_indices(*image);
  std::size_t at = 0;
  for (std::uint16_t y = 0; y < picture.geometry().height; ++y) {
    for (std::uint16_t x = 0; x < picture.geometry().width; ++x) {
      if (picture.pixel(x, y) != expected.at(at++)) std::abort();
    }
  }
  if (at != expected.size()) std::abort();
  return 0;
}
