#include "batch/capture_info.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/shown_name.hpp"

namespace batch {
namespace {

// The first line of a refusal among the lines the opening sequence wrote: those that name the
// capture and its picture ("Converting", "to") come before it when the file got that far.
std::string first_refusal(std::string_view lines) {
  auto next_line = [&lines] {
    const std::size_t end = lines.find("\r\n");
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
    return line;
  };
  std::string_view line = next_line();
  if (line.starts_with("Converting ")) {
    next_line();  // "to ..."
    line = next_line();
  }
  return std::string(line);
}

std::string layout_name(const capture::Capture& capture) {
  if (capture.layout() == capture::Layout::chained) return "chained";
  // Odd/Even addressing on (Memory Mode bit 2 clear) and no chain 4, as text modes have it.
  const bool text_mode = (capture.registers().memory_mode() & 0x0C) == 0;
  return text_mode ? "unchained (text mode)" : "unchained";
}

unsigned colours_used(const capture::Picture& picture) {
  const capture::Geometry size = picture.geometry();
  std::array<bool, 256> used{};
  std::vector<std::uint8_t> row(size.width);
  for (std::uint16_t y = 0; y < size.height; ++y) {
    picture.row(y, row.data());
    for (const std::uint8_t index : row) used[index] = true;
  }
  unsigned count = 0;
  for (const bool u : used) count += u;
  return count;
}

std::string description(const capture::Capture& capture, unsigned colours) {
  const capture::Geometry size = capture.geometry();
  std::string text = std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                     layout_name(capture) + ", version " + std::to_string(capture.version() >> 8) +
                     "." + std::to_string(capture.version() & 0xFF) + ", " +
                     std::to_string(colours) + (colours == 1 ? " colour used" : " colours used");
  return capture.truncated() ? text + ", truncated" : text;
}

}  // namespace

bool show_capture_info(const std::string& name, const capture::OpeningTexts& texts,
                       const std::string& picture_folder) {
  capture::Capture capture(name, picture_folder);
  platform::console_hold();  // the conversion's own lines are not shown, only read
  bool taken = capture.examine(texts);
  unsigned colours = 0;
  if (taken) {
    capture.read_colour_table();
    const capture::PlaneStore planes = capture.read_planes();
    taken = capture.read_in_full();
    if (taken)
      colours = colours_used(capture::Picture(capture.layout(), capture.geometry(), planes));
  }
  const std::string lines = platform::console_end_hold();
  const std::string shown = platform::shown_name(name) + ": ";
  platform::console_line(
      shown + (taken ? description(capture, colours) : "refused: " + first_refusal(lines)));
  return taken;
}

}  // namespace batch
