// What each program brings to the shared batch driver: its texts, its per-file conversion and the
// options of its own.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "capture/capture_file.hpp"
#include "capture/conversion.hpp"

namespace batch {

// An option of one program alone, beside those that every program has: a long option that takes
// no value and turns one of the conversion's settings on.
struct ProgramOption {
  std::string_view name;  // "--smallest"
  std::string_view help;  // what it does, for its line in --help
  bool capture::Settings::*setting;
};

struct Program {
  std::string_view name;     // "GLT2GIF": the banner "GLT2GIF v1.0", "Syntax : GLT2GIF <Source>"
  std::string_view version;  // "1.0"
  std::string_view purpose;  // the banner's second line
  std::string_view will_create;  // the fourth syntax line
  capture::Conversion convert;
  const capture::OpeningTexts& opening;  // the conversion's, for the lines of --info
  std::span<const ProgramOption> options = {};
};

// Defined once by each program, in batch/glt2gif.cpp, batch/glt2bmp.cpp and batch/glt2png.cpp.
extern const Program this_program;

}  // namespace batch
