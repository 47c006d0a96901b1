// One conversion of one capture, the same for every program and for the page: examine, read,
// create the picture, write, commit, report. The capture's bytes are read before it starts; where
// the picture goes is the caller's (a file, or memory).
#pragma once

#include <string>

#include "capture/read_capture.hpp"
#include "convert/destination.hpp"
#include "convert/messages.hpp"
#include "convert/program.hpp"
#include "platform/file_stream.hpp"

namespace convert {

// What a conversion tells its caller.
enum class Outcome {
  converted,            // the picture is in place
  converted_truncated,  // in place, with the warning that the capture ends early
  not_converted,        // refused, or its picture not written: the lines say why
};

struct Job {
  std::string capture_name;  // in full, as the lines name it
  std::string picture_name;  // where its picture goes
  Encoder encoder;           // the program's own, or one that an option chose
  bool quiet = false;        // the progress line shows its label alone, then its final state
};

// What the checks before a picture is made found.
struct Examination {
  Refusal refusal = Refusal::none;
  bool named = false;        // they got as far as the lines that name the capture and its picture
  capture::Capture capture;  // with its planes where nothing was refused
};

// The checks in the order the programs make them: the file opened and its header read, its
// signature and version; then, once the capture and its picture are named, what is at the
// picture's name, the register block read and its layout and width.
Examination examine(const platform::FileBytes& file, Destination& destination);

// The whole conversion, its lines on the console as it goes.
Outcome convert(const Program& program, const Job& job, const platform::FileBytes& file,
                Destination& destination);

}  // namespace convert
