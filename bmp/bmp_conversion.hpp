#pragma once

#include <string>
#include <string_view>

namespace bmp {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2BMP";
inline constexpr std::string_view extension = "BMP";

// Converts one capture into an uncompressed 8-bit bitmap beside it, reporting on the console.
void convert_bmp(const std::string& capture_name);

}  // namespace bmp
