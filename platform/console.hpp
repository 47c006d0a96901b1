// Standard output and standard error as the converters use them: raw bytes, every line ended with
// CR LF on every system.
#pragma once

#include <string_view>

namespace platform {

void console_write(std::string_view text);
void console_line(std::string_view text = {});
void console_flush();

// A line on standard error, ended with CR LF like those on standard output, which is flushed
// first so that both keep their order on one terminal.
void console_error_line(std::string_view text);

}  // namespace platform
