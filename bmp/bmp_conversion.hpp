#pragma once

#include <string>
#include <string_view>

#include "capture/capture_file.hpp"

namespace bmp {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2BMP";
inline constexpr std::string_view extension = "BMP";

// The program's own words in the opening sequence.
extern const capture::OpeningTexts opening_texts;

// Converts one capture into an uncompressed 8-bit bitmap beside it, or in the settings' picture
// folder, reporting on the console.
capture::Outcome convert_bmp(const std::string& capture_name, const capture::Settings& settings);

}  // namespace bmp
