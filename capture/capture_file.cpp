#include "capture/capture_file.hpp"

#include <algorithm>
#include <iterator>

#include "platform/console.hpp"
#include "platform/directory.hpp"

namespace capture {

using platform::console_line;

std::string picture_name_for(const std::string& capture_name, std::string_view extension) {
  const std::size_t dot = capture_name.rfind('.');
  const bool in_own_name = dot != std::string::npos && dot >= platform::name_start(capture_name);
  std::string name = in_own_name ? capture_name.substr(0, dot + 1) : capture_name + ".";
  return name.append(extension);
}

bool Capture::refuse(std::string_view why) {
  console_line(std::string("The file ").append(name_).append(why));
  return false;
}

bool Capture::examine(const OpeningTexts& texts) {
  if (input_.failed()) {
    console_line("Could'nt open " + name_);
    return false;
  }
  unsigned char header[header_size];
  input_.read(header, sizeof header);
  if (input_.failed()) std::fill(std::begin(header), std::end(header), 0);  // no header at all
  if (header[0] != 'Q' || header[1] != 'Z') {
    console_line(name_ + " is not a Glimmet .GLT file !");
    return false;
  }
  if (header[2] + 256u * header[3] > newest_version) {
    refuse(" was created using a newer version of Glimmet");
    console_line(std::string("You should use the corresponding version of ")
                     .append(texts.program)
                     .append("."));
    return false;
  }
  console_line("Converting " + name_);
  picture_name_ = picture_name_for(name_, texts.extension);
  console_line("to " + picture_name_);

  if (platform::same_file(name_, picture_name_)) {
    return refuse(" would be overwritten by its own picture.");
  }
  if (input_.size() < registers_end) return refuse(" is truncated.");
  input_.read(registers_.bytes.data(), register_block_size);
  layout_ = classify(registers_);
  if (layout_ == Layout::unsupported) {
    for (std::string_view line : texts.unsupported) console_line(line);
    return false;
  }
  geometry_ = capture::geometry(registers_, layout_);
  if (geometry_.width == 0) return refuse(" holds no picture (its line width is 0).");
  if (input_.size() < complete_size) {
    console_line("Warning: the file " + name_ +
                 " is truncated; the missing part is shown in colour 0.");
  }
  return true;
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
