/*
 * Routes text by two flags shared by the whole process: during a hold it gathers in one string,
 * otherwise it goes to a C stream, which is stderr for good once console_all_to_error() has run.
 */
#include "platform/console.hpp"

#include <cstdio>
#include <string>
#include <utility>

namespace platform {
namespace {

bool holding = false;
bool all_to_error = false;
std::string held;

void put(std::string_view text, std::FILE* stream) {
  // An empty view may carry a null pointer, which fwrite must not be given.
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace

void console_write(std::string_view text) {
  if (holding) {
    held += text;
  } else {
    put(text, all_to_error ? stderr : stdout);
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
  console_write(line_end);
}

void console_flush() {
  std::fflush(stdout);
}

// Not kept back by a hold, unlike console_error_line().
void console_error_write(std::string_view text) {
  console_flush();
  put(text, stderr);
}

void console_error_line(std::string_view text) {
  if (holding) {
    held.append(text).append(line_end);
    return;
  }
  // Joined first, so that text and line end leave in one fwrite.
  console_error_write(std::string(text).append(line_end));
}

void console_all_to_error() {
  all_to_error = true;
}

void console_show() {
  static const bool terminal = console_is_terminal();
  if (terminal) console_flush();
}

}  // namespace platform
