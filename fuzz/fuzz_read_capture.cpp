// Fuzz harness: any bytes as a capture held in memory, as the image viewers read it. The verdict
// is the programs' on the same bytes as a file; a capture that must convert gives the fixture's
// pixels and its colours x 4.
#include <cstdint>
#include <cstdlib>

#include "convert/convert.hpp"
#include "convert/picture_file.hpp"
#include "tests/support/fuzz_workspace.hpp"

namespace {

bool opens_as_file(const fuzzing::Workspace& workspace, const std::uint8_t* data,
                   std::size_t size) {
  workspace.write("F.GLT", data, size);
  const platform::FileBytes file =
      platform::read_file(workspace.path("F.GLT"), capture::complete_size);
  convert::PictureFile destination(workspace.path("F.GLT"), workspace.path("F.PNG"));
  return convert::examine(file, destination).refusal == convert::Refusal::none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Workspace workspace;
  const capture::Capture found = capture::read_capture({data, size});
  const auto image = fuzzing::well_formed(data, size);
  if ((found.verdict == capture::Verdict::picture) != image.has_value()) std::abort();
  if (opens_as_file(workspace, data, size) != image.has_value()) std::abort();
  if (!image) return 0;
  if (found.geometry.width != image->width() || found.geometry.height != image->height()) {
    std::abort();
  }
  const capture::Pixels indices = capture::picture_indices(found);
  const std::vector<std::uint8_t> expected = fuzzing::expected_indices(*image);
  if (!std::equal(expected.begin(), expected.end(), indices.get())) std::abort();
  const auto rgb = capture::rgb_bytes(found.colours);
  for (unsigned i = 0; i < rgb.size(); ++i) {  // a value above 63 wraps, as in the programs
    if (rgb[i] != static_cast<std::uint8_t>(image->colours[i] * 4)) std::abort();
  }
  return 0;
}
