#pragma once

#include <string>
#include <string_view>

namespace png {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2PNG";
inline constexpr std::string_view extension = "PNG";

// Converts one capture into a palette PNG file beside it, reporting on the console.
void convert_png(const std::string& capture_name);

}  // namespace png
