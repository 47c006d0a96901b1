#include "platform/console.hpp"

#include <cstdio>
#include <string>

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

void console_error_line(std::string_view text) {
  console_flush();
  const std::string line = std::string(text) + "\r\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
