// What the page's console holds: the converters' lines, kept in memory for the page to read.
#pragma once

#include <string_view>

namespace platform {

// The lines written since console_clear(), each ended with '\n'.
std::string_view console_text();
void console_clear();

}  // namespace platform
