#pragma once

#include <string>
#include <string_view>

namespace gif {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2GIF";
inline constexpr std::string_view extension = "GIF";

// Converts one capture into a GIF87a file beside it, reporting on the console.
void convert_gif(const std::string& capture_name);

}  // namespace gif
