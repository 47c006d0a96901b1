// Fuzz harness: any bytes as a capture held in memory, as the image viewers' skins read it. The
// verdict is the programs' opening sequence's on the same bytes as a file; a capture that must
// convert gives the fixture's pixels and its colours x 4.
#include <cstdint>
#include <cstdlib>

#include "capture/capture_file.hpp"
#include "capture/picture_from_bytes.hpp"
#include "tests/support/fuzz_workspace.hpp"

namespace {

bool opens_as_file(const fuzzing::Workspace& workspace, const std::uint8_t* data,
                   std::size_t size) {
  static constexpr std::string_view unsupported[] = {"unsupported"};
  static constexpr capture::OpeningTexts texts{"GLT2PNG", "PNG", unsupported};
  workspace.write("F.GLT", data, size);
  workspace.capture_console();
  capture::Capture capture(workspace.path("F.GLT"));
  return capture.examine(texts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Workspace workspace;
  const capture::MemoryPicture picture = capture::picture_from_bytes({data, size});
  const auto image = fuzzing::well_formed(data, size);
  if ((picture.refusal == capture::Refusal::none) != image.has_value()) std::abort();
  if (opens_as_file(workspace, data, size) != image.has_value()) std::abort();
  if (!image) return 0;
  const capture::Geometry shape = picture.shape.geometry;
  if (shape.width != image->width() || shape.height != image->height()) std::abort();
  const std::vector<std::uint8_t> expected = fuzzing::expected_indices(*image);
  if (!std::equal(expected.begin(), expected.end(), picture.indices.get())) std::abort();
  for (unsigned i = 0; i < picture.rgb.size(); ++i) {  // a value above 63 wraps, as in the programs
    if (picture.rgb[i] != static_cast<std::uint8_t>(image->colours[i] * 4)) std::abort();
  }
  return 0;
}
