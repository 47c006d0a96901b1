/*
 * Takes a capture from its name to the point where its pixels can be read. examine() settles the
 * picture's name, then the layout and geometry, and stops at the first check that refuses. All
 * sections come from one input stream by position, so read_colour_table() must follow a successful
 * examine() and come before read_planes(). Failed reads are kept in the stream and reported
 * through read_in_full().
 */
#include "capture/capture_file.hpp"

#include <algorithm>
#include <iterator>

#include "capture/picture_file.hpp"
#include "platform/console.hpp"
#include "platform/directory.hpp"
#include "platform/shown_name.hpp"

namespace capture {

using platform::console_line;
using platform::shown_name;

std::string picture_name_for(const std::string& capture_name, std::string_view extension,
                             const std::string& folder) {
  // In "C:\CAPS.OLD\A" the last dot belongs to the folder, so the extension is appended:
  // "C:\CAPS.OLD\A.GIF". The npos test is needed as well: npos is the largest value and would pass
  // the second test, and substr(0, npos + 1) would then lose the whole name.
  const std::size_t dot = capture_name.rfind('.');
  const bool in_own_name = dot != std::string::npos && dot >= platform::name_start(capture_name);
  std::string name = in_own_name ? capture_name.substr(0, dot + 1) : capture_name + ".";
  name.append(extension);
  return folder.empty() ? name : folder + name.substr(platform::name_start(name));
}

// `why` brings its own leading space. The result is false so that examine() can refuse and return
// in one statement.
bool Capture::refuse(std::string_view why) {
  console_line(std::string("The file ").append(shown_name(name_)).append(why));
  return false;
}

bool Capture::read_in_full() {
  if (!input_.broken()) return true;
  if (!read_failure_shown_) console_line("Could not read " + shown_name(name_));
  read_failure_shown_ = true;
  return false;
}

bool Capture::examine(const OpeningTexts& texts) {
  const std::string shown = shown_name(name_);
  if (input_.failed()) {
    console_line("Could'nt open " + shown);
    return false;
  }
  unsigned char header[header_size];
  input_.read(header, sizeof header);
  if (!read_in_full()) return false;
  // A file too short for a header then fails the signature test below, whatever bytes it did give.
  if (input_.failed()) std::fill(std::begin(header), std::end(header), 0);  // no header at all
  if (header[0] != signature[0] || header[1] != signature[1]) {
    console_line(shown + " is not a Glimmet .GLT file !");
    return false;
  }
  // Low byte first: bytes 0x00 0x01 give 256, still accepted, and 0x01 0x01 give 257, refused.
  version_ = header[2] + 256u * header[3];
  if (version_ > newest_version) {
    refuse(" was created using a newer version of Glimmet");
    console_line(std::string("You should use the corresponding version of ")
                     .append(texts.program)
                     .append("."));
    return false;
  }
  console_line("Converting " + shown);
  picture_name_ = picture_name_for(name_, texts.extension, picture_folder_);
  console_line("to " + shown_name(picture_name_));

  // Happens when the capture already bears the picture's extension, such as A.GIF given to
  // GLT2GIF. Asked before may_write_picture(), so that the line names this reason.
  if (platform::same_file(name_, picture_name_)) {
    return refuse(" would be overwritten by its own picture.");
  }
  if (!may_write_picture(picture_name_)) return false;
  // 64 bytes are refused here; 65 hold the whole register block and go on, with the warning below.
  if (input_.size() < registers_end) return refuse(" is truncated.");
  input_.read(registers_.bytes.data(), register_block_size);
  if (!read_in_full()) return false;
  layout_ = classify(registers_);
  if (layout_ == Layout::unsupported) {
    for (std::string_view line : texts.unsupported) console_line(line);
    return false;
  }
  geometry_ = capture::geometry(registers_, layout_);
  if (geometry_.width == 0) return refuse(" holds no picture (its line width is 0).");
  if (truncated()) {
    console_line("Warning: the file " + shown +
                 " is truncated; the missing part is shown in colour 0.");
  }
  return true;
}

std::array<unsigned char, 768> rgb_bytes(const ColourTable& table) {
  std::array<unsigned char, 768> bytes;
  for (unsigned i = 0; i < table.size(); ++i) {
    // The cast keeps the low eight bits, so a stored value above 63 wraps: 65 x 4 = 260 becomes 4.
    bytes[3 * i] = static_cast<unsigned char>(table[i].red * 4);
    bytes[3 * i + 1] = static_cast<unsigned char>(table[i].green * 4);
    bytes[3 * i + 2] = static_cast<unsigned char>(table[i].blue * 4);
  }
  return bytes;
}

ColourTable Capture::read_colour_table() {
  ColourTable table;
  for (Colour& colour : table) {
    unsigned char entry[3];
    input_.read(entry, sizeof entry);
    colour = {entry[0], entry[1], entry[2]};
  }
  return table;
}

}  // namespace capture
