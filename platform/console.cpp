/*
 * Passes standard output's text to stdio or, during a hold, gathers it in one string for the
 * caller.
 */
#include "platform/console.hpp"

#include <cstdio>
#include <string>
#include <utility>

namespace platform {
namespace {

bool holding = false;
std::string held;

}  // namespace

void console_write(std::string_view text) {
  if (holding) {
    held += text;
  } else if (!text.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void console_hold() {
  holding = true;
}

std::string console_end_hold() {
  holding = false;
  // Leaves held empty, so that the next hold starts without this text.
  return std::exchange(held, {});
}

void console_line(std::string_view text) {
  console_write(text);
  console_write("\r\n");
}

void console_flush() {
  std::fflush(stdout);
}

void console_error_line(std::string_view text) {
  // Flushes only what has reached stdio: text under a hold stays back, and the error line goes out
  // before it.
  console_flush();
  const std::string line = std::string(text) + "\r\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void console_show() {
  static const bool terminal = console_is_terminal();
  if (terminal) console_flush();
}

}  // namespace platform
