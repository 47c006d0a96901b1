// A file name as the console lines show it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// `name` with each control character replaced by '?', so that no name can move the cursor, clear
// the screen or break a line: the bytes below 0x20 and 0x7F; in a name that is valid UTF-8 also
// the characters U+0080 to U+009F and the format characters that reorder or hide the text around
// them (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), so that a name cannot show
// as another; in one that is not, also the bytes 0x80 to 0x9F. Every other byte is kept. The file
// itself is still opened under its own name.
std::string shown_name(std::string_view name);

}  // namespace platform
