// What each program brings to the shared batch driver: its texts and its per-file conversion.
#pragma once

#include <string>
#include <string_view>

namespace batch {

struct Program {
  std::string_view name;     // "GLT2GIF": the banner "GLT2GIF v1.0", "Syntax : GLT2GIF <Source>"
  std::string_view version;  // "1.0"
  std::string_view purpose;  // the banner's second line
  std::string_view will_create;  // the fourth syntax line
  void (*convert)(const std::string& capture_name);
};

// Defined once by each program, in batch/glt2gif.cpp, batch/glt2bmp.cpp and batch/glt2png.cpp.
extern const Program this_program;

}  // namespace batch
