#pragma once

#include <string>
#include <string_view>

#include "capture/capture_file.hpp"

namespace gif {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2GIF";
inline constexpr std::string_view extension = "GIF";

// The program's own words in the opening sequence.
extern const capture::OpeningTexts opening_texts;

// Converts one capture into a GIF87a file beside it, or in the settings' picture
// folder, reporting on the console.
capture::Outcome convert_gif(const std::string& capture_name, const capture::Settings& settings);

}  // namespace gif
