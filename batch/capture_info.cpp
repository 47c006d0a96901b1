/*
 * Decodes nothing to disk: the capture's bytes are examined against the destination its picture
 * would have, and the outcome becomes one console line. An accepted capture is described from its
 * registers, version and picture rows; a refused one shows the first line of its refusal. The
 * boolean result is what the batch turns into its failure state.
 */
#include "batch/capture_info.hpp"

#include <array>
#include <vector>

#include "convert/convert.hpp"
#include "convert/convert_file.hpp"
#include "convert/picture_file.hpp"
#include "convert/picture_name.hpp"
#include "convert/standard_output_picture.hpp"
#include "platform/console.hpp"
#include "platform/shown_name.hpp"

namespace batch {
namespace {

// The registers are asked about text mode only when the layout is not chained, so a chained
// capture is never marked as text.
std::string layout_name(const capture::Capture& capture) {
  if (capture.layout == capture::Layout::chained) return "chained";
  return capture::text_mode(capture.registers) ? "unchained (text mode)" : "unchained";
}

// Counts the distinct indices that occur in the rows, not distinct colours: two indices with the
// same colour count as two. An index is one byte, so it cannot reach past the 256 flags.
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

std::string description(const capture::Capture& capture) {
  const capture::Geometry size = capture.geometry;
  const unsigned colours = colours_used(capture.picture());
  // The version's high byte is the major number and its low byte the minor, both in decimal:
  // 0x010A reads "1.10".
  std::string text = std::to_string(size.width) + "x" + std::to_string(size.height) + ", " +
                     layout_name(capture) + ", version " + std::to_string(capture.version >> 8) +
                     "." + std::to_string(capture.version & 0xFF) + ", " + std::to_string(colours) +
                     (colours == 1 ? " colour used" : " colours used");
  return capture.short_file ? text + ", truncated" : text;
}

}  // namespace

bool show_capture_info(const convert::Program& program, const std::string& name,
                       const std::string& picture_folder) {
  const bool piped = name == convert::standard_stream;
  const platform::FileBytes file = convert::capture_bytes(name);
  const std::string picture =
      piped ? name : convert::picture_name_for(name, program.extension, picture_folder);
  convert::PictureFile file_destination(name, picture);
  convert::StandardOutputPicture piped_destination;  // nothing there to look at
  // The cast gives both arms of the conditional the shared base type, which two different
  // destination classes would not find by themselves.
  convert::Examination found = convert::examine(
      file, piped ? static_cast<convert::Destination&>(piped_destination) : file_destination);
  // A read failure counts only when the examination found nothing to refuse, so an earlier reason
  // is kept.
  if (found.refusal == convert::Refusal::none && file.broken_before(capture::complete_size)) {
    found.refusal = convert::Refusal::cannot_read;  // in the colour table or the planes
  }
  const std::string shown = platform::shown_name(name);
  if (found.refusal == convert::Refusal::none) {
    platform::console_line(shown + ": " + description(found.capture));
    return true;
  }
  const std::vector<std::string> lines =
      convert::refusal_lines(found.refusal, {shown, platform::shown_name(picture)}, program);
  // Taking the front relies on refusal_lines giving at least one line for the refusal.
  platform::console_line(shown + ": refused: " + lines.front());
  return false;
}

}  // namespace batch
