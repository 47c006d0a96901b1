// The conversions of one capture for the page, picture kind by picture kind, over the files the
// page's platform holds in memory.
#include "web/page_interface.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "bmp/bmp_conversion.hpp"
#include "capture/capture_file.hpp"
#include "gif/gif_conversion.hpp"
#include "platform/file_stream.hpp"
#include "platform/memory.hpp"
#include "platform/wasm/console_text.hpp"
#include "platform/wasm/memory_files.hpp"
#include "png/png_conversion.hpp"

namespace {

// One row per program: adding a picture kind to the page is adding its row.
struct PictureKind {
  std::string_view program;    // the heading of its console lines
  std::string_view extension;  // of the picture's name, as the program names it
  const char* media_type;      // of the picture's bytes
  capture::Conversion convert;
};
constexpr PictureKind kinds[] = {
    {gif::program_name, gif::extension, "image/gif", gif::convert_gif},
    {bmp::program_name, bmp::extension, "image/bmp", bmp::convert_bmp},
    {png::program_name, png::extension, "image/png", png::convert_png},
};
constexpr unsigned kind_count = sizeof kinds / sizeof kinds[0];

std::string capture_name;
std::string picture_name;
const std::vector<unsigned char>* picture = nullptr;
capture::Layout layout = capture::Layout::unsupported;
bool text_mode = false;  // odd/even addressing, as the text modes have it
capture::Geometry geometry;

// A failing operator new stops a conversion the way it stops the programs.
const bool new_stops_the_conversion = (platform::stop_on_failed_new(), true);

// The layout and size of the picture, read from the capture's register block as the conversions
// read them.
void describe_picture(const std::vector<unsigned char>& bytes) {
  capture::Registers registers;
  std::copy_n(bytes.begin() + capture::header_size, registers.bytes.size(),
              registers.bytes.begin());
  layout = capture::classify(registers);
  text_mode = layout == capture::Layout::unchained && (registers.memory_mode() & 0x0C) == 0;
  geometry = capture::geometry(registers, layout);
}

}  // namespace

unsigned glt_kind_count() {
  return kind_count;
}

const char* glt_kind_program(unsigned kind) {
  return kind < kind_count ? kinds[kind].program.data() : nullptr;
}

std::size_t glt_kind_program_size(unsigned kind) {
  return kind < kind_count ? kinds[kind].program.size() : 0;
}

const char* glt_kind_media_type(unsigned kind) {
  return kind < kind_count ? kinds[kind].media_type : nullptr;
}

char* glt_name_area(std::size_t size) {
  picture = nullptr;
  platform::memory_files::clear();
  platform::forget_written_files();  // each capture is a run of its own
  capture_name.assign(size, '\0');
  return capture_name.data();
}

unsigned char* glt_capture_area(std::size_t size) {
  return platform::memory_files::make(capture_name, size);
}

int glt_convert(unsigned kind) {
  picture = nullptr;
  if (kind >= kind_count) return 0;
  platform::console_clear();
  platform::memory_files::keep_only(capture_name);  // the picture of the kind before is read
  kinds[kind].convert(capture_name, {});
  picture_name = capture::picture_name_for(capture_name, kinds[kind].extension);
  if (picture_name != capture_name) picture = platform::memory_files::find(picture_name);
  if (picture != nullptr) describe_picture(*platform::memory_files::find(capture_name));
  return picture != nullptr;
}

const char* glt_console() {
  return platform::console_text().data();
}

std::size_t glt_console_size() {
  return platform::console_text().size();
}

const unsigned char* glt_picture() {
  return picture != nullptr ? picture->data() : nullptr;
}

std::size_t glt_picture_size() {
  return picture != nullptr ? picture->size() : 0;
}

const char* glt_picture_name() {
  return picture_name.data();
}

std::size_t glt_picture_name_size() {
  return picture_name.size();
}

unsigned glt_picture_width() {
  return picture != nullptr ? geometry.width : 0;
}

unsigned glt_picture_height() {
  return picture != nullptr ? geometry.height : 0;
}

const char* glt_picture_layout() {
  if (picture == nullptr) return "";
  if (layout == capture::Layout::chained) return "chained";
  return text_mode ? "unchained (text mode)" : "unchained";
}
