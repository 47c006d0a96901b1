// Fuzz harness: any bytes as a capture file, through the opening checks, the colour table, the
// plane store and every pixel fetch. A capture that must convert gives the fixture's pixels.
#include <cstdint>
#include <cstdlib>

#include "capture/capture_file.hpp"
#include "tests/support/fuzz_workspace.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::Workspace workspace;
  static constexpr std::string_view unsupported[] = {"unsupported"};
  static constexpr capture::OpeningTexts texts{"GLT2GIF", "GIF", unsupported};
  workspace.write("F.GLT", data, size);
  workspace.capture_console();
  capture::Capture capture(workspace.path("F.GLT"));
  const bool opened = capture.examine(texts);
  const auto image = fuzzing::well_formed(data, size);
  if (opened != image.has_value()) std::abort();
  if (!opened) return 0;
  capture.read_colour_table();
  const capture::PlaneStore planes = capture.read_planes();
  const capture::Picture picture(capture.layout(), capture.geometry(), planes);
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
