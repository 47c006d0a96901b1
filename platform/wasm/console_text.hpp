// What the page's console shows: the converters' text as a terminal would show it, kept in memory
// for the page to read.
#pragma once

#include <string_view>

namespace platform {

// The lines shown so far, each ended with '\n'; a line still being written comes last, unended.
std::string_view console_text();
void console_clear();

}  // namespace platform
