// The page's console: the lines of a conversion, kept in memory for the page to read, each ended
// with '\n'. The page's conversions write their progress line as a quiet run does, once and in its
// final state, so the text is what a terminal would end up showing. The area is fixed and needs no
// allocation, so that the last line of a conversion that ran out of memory still gets through;
// text beyond its size is dropped.
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "platform/console.hpp"
#include "platform/wasm/console_text.hpp"

namespace platform {
namespace {

constexpr std::size_t area_size = 16384;
char area[area_size];
std::size_t used = 0;
bool holding = false;
std::string held;

void put(std::string_view text) {
  const std::size_t taken = std::min(text.size(), area_size - used);
  std::memcpy(area + used, text.data(), taken);
  used += taken;
}

}  // namespace

void console_write(std::string_view text) {
  if (holding) {
    held += text;
  } else {
    put(text);
  }
}

void console_hold() {
  holding = true;
}

std::string console_end_hold() {
  holding = false;
  return std::exchange(held, {});
}

const std::string_view line_end = "\n";

void console_line(std::string_view text) {
  console_write(text);
  console_write(line_end);
}

void console_flush() {}

void console_show() {}

bool console_is_terminal() {
  return false;
}

void console_error_line(std::string_view text) {
  console_line(text);
}

void console_error_write(std::string_view text) {
  console_write(text);
}

void console_all_to_error() {}

std::string_view console_text() {
  return {area, used};
}

void console_clear() {
  used = 0;
}

}  // namespace platform
