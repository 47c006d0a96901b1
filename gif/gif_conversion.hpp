#pragma once

#include <string>

namespace gif {

// Converts one capture into a GIF87a file beside it, reporting on the console.
void convert_gif(const std::string& capture_name);

}  // namespace gif
