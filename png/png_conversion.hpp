#pragma once

#include <string>

namespace png {

// Converts one capture into a palette PNG file beside it, reporting on the console.
void convert_png(const std::string& capture_name);

}  // namespace png
