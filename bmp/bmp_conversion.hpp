#pragma once

#include <string>

namespace bmp {

// Converts one capture into an uncompressed 8-bit bitmap beside it, reporting on the console.
void convert_bmp(const std::string& capture_name);

}  // namespace bmp
