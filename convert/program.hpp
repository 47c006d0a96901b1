// One row per program: its name and texts, its picture's extension and media type, its encoder,
// and the points where its conversion differs from the others'. The batch, the page, the manual
// pages and the tests all take a program's words from its row (batch/glt2gif.cpp and its
// neighbours).
#pragma once

#include <span>
#include <string_view>

#include "capture/read_capture.hpp"
#include "platform/byte_sink.hpp"
#include "platform/progress.hpp"

namespace convert {

// Writes the picture to the sink, telling `progress` of each row done. False when the encoder
// could not finish (deflate refused to go on): what reached the sink is then no whole picture.
using Encoder = bool (*)(const capture::Picture& picture, const capture::Colours& colours,
                         platform::ByteSink& sink, platform::Progress& progress);

// An option of one program alone, beside those that every program has: a long option that takes
// no value and has the pictures made by another encoder.
struct ProgramOption {
  std::string_view name;  // "--smallest"
  std::string_view help;  // what it does, for its line in --help
  Encoder encoder;
};

struct Program {
  std::string_view name;     // "GLT2GIF": the banner "GLT2GIF v1.0", "Syntax : GLT2GIF <Source>"
  std::string_view version;  // "1.0"
  std::string_view purpose;  // the banner's second line
  std::string_view will_create;                   // the syntax text's last line
  std::string_view extension;                     // of the picture: "GIF"
  std::string_view media_type;                    // of the picture's bytes: "image/gif"
  std::span<const std::string_view> unsupported;  // the lines for a layout it cannot convert
  Encoder encoder;
  // GIF and PNG show "Compressing : " and end it with "Done." or "Failed."; BMP writes its rows
  // as they are and shows nothing while it does.
  bool shows_progress;
  // BMP makes its picture's file before the planes are known to be whole, GIF and PNG after: so
  // each has always done it, and so a capture whose planes cannot be read says "Could not write"
  // first where the picture's folder cannot be written.
  bool file_before_planes;
  std::span<const ProgramOption> options = {};
};

}  // namespace convert
