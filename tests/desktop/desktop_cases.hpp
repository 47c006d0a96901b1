// What the desktop tests share: the captures every viewer must show, each with the picture
// glt2png makes of it as libpng decodes it, and the files every viewer must refuse.
#pragma once

#include <string>
#include <vector>

#include "tests/support/decoders.hpp"

namespace desktop_testing {

using Bytes = std::vector<std::uint8_t>;

struct Shown {
  std::string label;
  Bytes capture;
  testing_support::DecodedPicture expected;  // glt2png's picture of it, through libpng
};

// The fixtures of every layout, the samples, and captures cut short at telling places.
const std::vector<Shown>& shown_captures();

struct Refused {
  std::string label;
  Bytes bytes;
  std::string reason;  // words the refusal must hold
  bool unknown_type;   // a capture of a kind not shown (newer, another layout), not a corrupt file
};
const std::vector<Refused>& refused_files();

// The pixels of a picture, 3 bytes each, rows without padding.
Bytes rgb_rows(const unsigned char* pixels, unsigned width, unsigned height, std::size_t stride,
               unsigned channels);

}  // namespace desktop_testing
