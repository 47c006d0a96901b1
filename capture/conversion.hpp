// What a batch hands each conversion besides the capture's name, and what the conversion tells
// the batch back: the same for every converter.
#pragma once

#include <string>

namespace capture {

struct Settings {
  // The folder the picture goes into, ending in a separator; empty: beside the capture.
  std::string picture_folder;
  // The progress line keeps its label, "Compressing : ", but shows no percentages.
  bool quiet = false;
  // glt2png: more time spent for the smallest file that keeps the colour indices.
  bool smallest = false;
};

enum class Outcome {
  converted,            // the picture is in place
  converted_truncated,  // in place, with the warning that the capture ends early
  not_converted,        // refused, or its picture not written: the console says why
};

// Each converter's conversion of one capture: convert_gif, convert_bmp, convert_png.
using Conversion = Outcome (*)(const std::string& capture_name, const Settings& settings);

}  // namespace capture
