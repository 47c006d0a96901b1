// Standard output as the converters use it: raw bytes, every line ended with CR LF on every system.
#pragma once

#include <string_view>

namespace platform {

void console_write(std::string_view text);
void console_line(std::string_view text = {});
void console_flush();

}  // namespace platform
