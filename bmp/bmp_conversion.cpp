// An uncompressed 8-bit Windows bitmap holding the whole picture of one capture:
//
//   offset  size  field
//        0     2  "BM"
//        2     4  file size: 1078 + W x H          (*)
//        6     4  reserved 0
//       10     4  offset of the pixel rows: 1078
//       14     4  info header size: 40
//       18     4  width W                          (*)
//       22     4  height H, positive: bottom row first   (*)
//       26     2  colour planes 1
//       28     2  bits per pixel 8
//       30     4  compression 0 (none)
//       34     4  image size W x H                 (*)
//       38     4  horizontal resolution: W         (*)
//       42     4  vertical resolution: H           (*)
//       46     4  colours used 256
//       50     4  important colours 256
//       54  1024  colour table: 256 x (blue, green, red, 0), the capture's 6-bit values x 4
//     1078 W x H  rows y = H-1 down to 0, W bytes each, unpadded (W is a multiple of 8)
//
// The file is written front to back with the fields marked (*) still 0, then the 52 bytes from
// offset 2 are written again, in place, once the pixels are out.
#include "bmp/bmp_conversion.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "capture/capture_file.hpp"
#include "capture/picture_file.hpp"
#include "platform/console.hpp"
#include "platform/file_stream.hpp"

namespace bmp {
namespace {

constexpr std::string_view unsupported[] = {"This video mode is not (yet) supported !"};

constexpr std::uint32_t rows_offset = 1078;

// The 52 bytes from file offset 2 to 53, written as one block; fields are named by file offset.
class Header {
 public:
  Header() {
    set(10, rows_offset, 4);
    set(14, 40, 4);   // the info header's size
    set(26, 1, 2);    // colour planes
    set(28, 8, 2);    // bits per pixel
    set(46, 256, 4);  // colours used
    set(50, 256, 4);  // important colours
  }
  void fill(std::uint64_t file_size, capture::Geometry size) {
    set(2, static_cast<std::uint32_t>(file_size), 4);
    set(18, size.width, 4);
    set(22, size.height, 4);
    set(34, std::uint32_t{size.width} * size.height, 4);
    set(38, size.width, 4);
    set(42, size.height, 4);
  }
  void write(platform::OutputFile& out) const { out.write(bytes_.data(), bytes_.size()); }

 private:
  void set(unsigned file_offset, std::uint32_t value, unsigned length) {
    for (unsigned i = 0; i < length; ++i) {
      bytes_[file_offset - 2 + i] = static_cast<unsigned char>(value >> 8 * i);
    }
  }
  std::array<unsigned char, 52> bytes_{};
};

void write_colour_table(platform::OutputFile& out, const capture::ColourTable& colours) {
  std::array<unsigned char, 1024> table;
  for (unsigned i = 0; i < colours.size(); ++i) {
    table[4 * i] = static_cast<unsigned char>(colours[i].blue * 4);
    table[4 * i + 1] = static_cast<unsigned char>(colours[i].green * 4);
    table[4 * i + 2] = static_cast<unsigned char>(colours[i].red * 4);
    table[4 * i + 3] = 0;
  }
  out.write(table.data(), table.size());
}

void write_rows_bottom_up(platform::OutputFile& out, const capture::Picture& picture) {
  const capture::Geometry size = picture.geometry();
  std::vector<std::uint8_t> row(size.width);
  for (unsigned y = size.height; y-- > 0;) {
    picture.row(static_cast<std::uint16_t>(y), row.data());
    out.write(row.data(), row.size());
  }
}

}  // namespace

const capture::OpeningTexts opening_texts{program_name, extension, unsupported};

capture::Outcome convert_bmp(const std::string& capture_name, const capture::Settings& settings) {
  capture::Capture capture(capture_name, settings.picture_folder);
  if (!capture.examine(opening_texts)) return capture::Outcome::not_converted;
  const capture::ColourTable colours = capture.read_colour_table();
  if (!capture.read_in_full()) return capture::Outcome::not_converted;

  platform::OutputFile out(capture.picture_name());
  if (!capture::created(out)) return capture::Outcome::not_converted;
  Header header;
  out.write(reinterpret_cast<const unsigned char*>("BM"), 2);
  header.write(out);
  write_colour_table(out, colours);

  const capture::PlaneStore planes = capture.read_planes();
  if (!capture.read_in_full())
    return capture::Outcome::not_converted;  // the temporary file goes with `out`
  const capture::Geometry size = capture.geometry();
  write_rows_bottom_up(out, capture::Picture(capture.layout(), size, planes));

  header.fill(out.size(), size);
  out.seek(2);
  header.write(out);
  if (!out.commit()) {
    capture::report_unwritten(out);
    return capture::Outcome::not_converted;
  }
  return capture.converted();
}

}  // namespace bmp
