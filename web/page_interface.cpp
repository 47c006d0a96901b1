// The conversions of one capture for the page, picture kind by picture kind: the programs' own
// conversion over the capture's bytes in memory.
#include "web/page_interface.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/program_rows.hpp"
#include "convert/convert.hpp"
#include "convert/picture_name.hpp"
#include "platform/memory.hpp"
#include "platform/wasm/console_text.hpp"
#include "web/picture_in_memory.hpp"

namespace {

// One row per program: adding a picture kind to the page is adding its row.
const convert::Program* const kinds[] = {&batch::glt2gif, &batch::glt2bmp, &batch::glt2png};
constexpr unsigned kind_count = sizeof kinds / sizeof kinds[0];

std::string capture_name;
platform::FileBytes capture_file;  // as the programs read a file: a whole capture, zero-padded
std::string picture_name;
std::optional<web::PictureInMemory> destination;
const std::vector<unsigned char>* picture = nullptr;
capture::Capture examined;  // the layout and size of the capture that gave the picture

// A failing operator new stops a conversion the way it stops the programs.
const bool new_stops_the_conversion = (platform::stop_on_failed_new(), true);

}  // namespace

unsigned glt_kind_count() {
  return kind_count;
}

const char* glt_kind_program(unsigned kind) {
  return kind < kind_count ? kinds[kind]->name.data() : nullptr;
}

std::size_t glt_kind_program_size(unsigned kind) {
  return kind < kind_count ? kinds[kind]->name.size() : 0;
}

const char* glt_kind_media_type(unsigned kind) {
  return kind < kind_count ? kinds[kind]->media_type.data() : nullptr;
}

char* glt_name_area(std::size_t size) {
  picture = nullptr;
  destination.reset();
  capture_file = {};  // a capture left out could not be read: the programs cannot open it
  capture_name.assign(size, '\0');
  return capture_name.data();
}

unsigned char* glt_capture_area(std::size_t size) {
  const std::size_t asked = std::max(size, capture::complete_size);
  capture_file.bytes = platform::obtain_block(asked);
  std::memset(capture_file.bytes.get(), 0, asked);
  capture_file.asked = asked;
  capture_file.opened = true;
  capture_file.size = size;
  capture_file.held = size;
  return capture_file.bytes.get();
}

int glt_convert(unsigned kind) {
  picture = nullptr;
  destination.reset();
  if (kind >= kind_count) return 0;
  const convert::Program& program = *kinds[kind];
  platform::console_clear();
  picture_name = convert::picture_name_for(capture_name, program.extension);
  destination.emplace(capture_name, picture_name);
  const convert::Job job{capture_name, picture_name, program.encoder, true};
  convert::convert(program, job, capture_file, *destination);
  picture = destination->placed();
  if (picture != nullptr) {
    examined = capture::examine_capture(
        std::span<const std::uint8_t>(capture_file.bytes.get(), capture_file.asked),
        capture_file.size);
  }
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
  return picture != nullptr ? examined.geometry.width : 0;
}

unsigned glt_picture_height() {
  return picture != nullptr ? examined.geometry.height : 0;
}

const char* glt_picture_layout() {
  if (picture == nullptr) return "";
  if (examined.layout == capture::Layout::chained) return "chained";
  return capture::text_mode(examined.registers) ? "unchained (text mode)" : "unchained";
}
