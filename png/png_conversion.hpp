#pragma once

#include <string>
#include <string_view>

namespace png {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2PNG";
inline constexpr std::string_view extension = "PNG";

// Converts one capture into a palette PNG file beside it, reporting on the console. `smallest`
// spends many times as long to make the smallest file that its search finds (glt2png's option
// --smallest); the pixels are the same either way.
void convert_png(const std::string& capture_name, bool smallest);
void convert_png(const std::string& capture_name);  // not smallest

}  // namespace png
