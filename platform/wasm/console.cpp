// The page's console, a terminal of one column cursor: a carriage return goes back to the start of
// the line, where the next characters overwrite what is there, and a line feed starts a new line.
// So the progress text of a GIF ends as its last state, "Compressing : Done.". The screen is a
// fixed area that needs no allocation: the last line of a conversion that ran out of memory still
// gets through. Text beyond its size is dropped.
#include <cstddef>
#include <string>
#include <utility>

#include "platform/console.hpp"
#include "platform/wasm/console_text.hpp"

namespace platform {
namespace {

constexpr std::size_t screen_size = 16384;
char screen[screen_size];
std::size_t used = 0;        // characters on the screen
std::size_t line_start = 0;  // where the last line begins
std::size_t cursor = 0;
bool holding = false;
std::string held;

void put(char character) {
  if (cursor < used) {
    screen[cursor++] = character;
  } else if (used < screen_size) {
    screen[used++] = character;
    cursor = used;
  }
}

}  // namespace

void console_write(std::string_view text) {
  if (holding) {
    held += text;
    return;
  }
  for (const char character : text) {
    if (character == '\r') {
      cursor = line_start;
    } else if (character == '\n') {
      cursor = used;
      put('\n');
      line_start = used;
    } else {
      put(character);
    }
  }
}

void console_hold() {
  holding = true;
}

std::string console_end_hold() {
  holding = false;
  return std::exchange(held, {});
}

void console_line(std::string_view text) {
  console_write(text);
  console_write("\r\n");
}

void console_flush() {}

// The screen is what the page reads after each call: everything written is on it at once.
void console_show() {}

bool console_is_terminal() {
  return true;  // it is kept as a terminal shows it
}

// Standard error shares the one screen, as on a terminal.
void console_error_line(std::string_view text) {
  console_line(text);
}

std::string_view console_text() {
  return {screen, used};
}

void console_clear() {
  used = line_start = cursor = 0;
}

}  // namespace platform
