#pragma once

#include <string>
#include <string_view>

#include "capture/capture_file.hpp"

namespace png {

// The program's name in its messages, and its pictures' extension.
inline constexpr std::string_view program_name = "GLT2PNG";
inline constexpr std::string_view extension = "PNG";

// The program's own words in the opening sequence.
extern const capture::OpeningTexts opening_texts;

// Converts one capture into a palette PNG file beside it, or in the settings' picture folder,
// reporting on the console. The settings' `smallest` (glt2png's --smallest) spends many times as
// long to make the smallest file that its search finds; the pixels are the same either way.
capture::Outcome convert_png(const std::string& capture_name, const capture::Settings& settings);

}  // namespace png
