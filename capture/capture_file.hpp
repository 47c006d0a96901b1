// A Glimmet capture file (.GLT), all numbers little-endian:
//
//   offset  size   field
//        0     2   signature "QZ"
//        2     2   version; above 0x0100 the file is from a newer Glimmet
//        4    61   VGA register block (see video_memory.hpp)
//       65   768   colour table: 256 x (red, green, blue), 6 bits each (0..63)
//      833 65536   plane 0
//    66369 65536   plane 1
//   131905 65536   plane 2
//   197441 65536   plane 3            262977 bytes in all; nothing after that is read
//
// Capture runs the opening sequence that every converter shares: it names the input and the
// output file on the console and refuses, with the reason, every file it cannot turn into a
// picture. The sections are then read strictly in file order. A read that fails, or a file that
// shrinks while it is read, ends the conversion with "Could not read <name>"; a file that was
// short from the start is used as far as it goes. Names on the console are shown as
// platform::shown_name() gives them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "capture/conversion.hpp"
#include "capture/video_memory.hpp"
#include "platform/file_stream.hpp"

namespace capture {

constexpr std::uint64_t header_size = 4;
constexpr std::uint64_t registers_end = header_size + register_block_size;
constexpr std::uint64_t complete_size = registers_end + 768 + 4 * 65536;
constexpr unsigned newest_version = 0x0100;
constexpr std::string_view signature = "QZ";

// A converter's own words in the opening sequence.
struct OpeningTexts {
  std::string_view program;                       // in messages: "GLT2GIF"
  std::string_view extension;                     // of the picture: "GIF"
  std::span<const std::string_view> unsupported;  // the lines for a layout it cannot convert
};

struct Colour {
  std::uint8_t red, green, blue;  // 0..63
};
using ColourTable = std::array<Colour, 256>;

// The table as 8-bit red, green, blue, each 6-bit value x 4 (0..63 become 0..252): the GIF's
// colour table and the PNG's palette.
std::array<unsigned char, 768> rgb_bytes(const ColourTable& table);

// "C:\CAPS\A.GLT" gives "C:\CAPS\A.GIF": the cut is made at the last '.' of the file's own
// name; a name without one gets "." and the extension appended. With a `folder` (ending in a
// separator) the picture's own name goes there instead: "D:\OUT\A.GIF".
std::string picture_name_for(const std::string& capture_name, std::string_view extension,
                             const std::string& folder = {});

class Capture {
 public:
  // `picture_folder`: where the picture goes, as picture_name_for() takes it.
  explicit Capture(const std::string& name, const std::string& picture_folder = {})
      : name_(name), picture_folder_(picture_folder), input_(name) {}

  // The checks of the opening sequence, in order: the file opened and read, its signature and
  // version, the lines that name the capture and its picture, what is at the picture's name, then
  // the register block read and its layout and width classified. False when the file is refused
  // (the reason is on the console).
  bool examine(const OpeningTexts& texts);

  const std::string& name() const { return name_; }
  const std::string& picture_name() const { return picture_name_; }
  Layout layout() const { return layout_; }
  Geometry geometry() const { return geometry_; }
  // Known once examine() has read them.
  unsigned version() const { return version_; }
  const Registers& registers() const { return registers_; }
  bool truncated() const { return input_.size() < complete_size; }
  // What a conversion whose picture is in place reports to the batch.
  Outcome converted() const {
    return truncated() ? Outcome::converted_truncated : Outcome::converted;
  }

  ColourTable read_colour_table();
  PlaneStore read_planes() { return PlaneStore(input_); }
  // False when a read so far has failed or met the end of a file that has shrunk since it was
  // opened; the first call that finds it writes "Could not read <name>". Asked after the colour
  // table and after the planes: no picture may be made from what such a file gave.
  bool read_in_full();

 private:
  bool refuse(std::string_view why);

  std::string name_, picture_folder_, picture_name_;
  platform::InputFile input_;
  Registers registers_;
  Layout layout_ = Layout::unsupported;
  Geometry geometry_;
  unsigned version_ = 0;
  bool read_failure_shown_ = false;
};

}  // namespace capture
