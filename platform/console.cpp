#include "platform/console.hpp"

#include <cstdio>

namespace platform {

void console_write(std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void console_line(std::string_view text) {
  console_write(text);
  console_write("\r\n");
}

void console_flush() {
  std::fflush(stdout);
}

void console_show() {
  static const bool terminal = console_is_terminal();
  if (terminal) console_flush();
}

}  // namespace platform
