// read_in_memory FILE: the capture's picture from its bytes, as the image viewers' skins get it;
// prints "WIDTHxHEIGHT" or the reason it has none (no line break, the same on every system), and
// ends with 0 either way. Built with the allocation seam, so that a test can make each of its
// allocations fail.
#include <cstdio>

#include "capture/read_capture.hpp"
#include "convert/messages.hpp"

namespace {
unsigned char bytes[2 * 262977];  // no allocation of the driver's own
}

int main(int argc, char** argv) {
  std::FILE* file = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
  if (file == nullptr) return 2;
  const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  const capture::Capture found = capture::read_capture({bytes, size});
  capture::Verdict verdict = found.verdict;
  if (verdict == capture::Verdict::picture && !capture::picture_indices(found)) {
    verdict = capture::Verdict::out_of_memory;
  }
  if (verdict != capture::Verdict::picture) {
    std::printf("%s", convert::verdict_words(verdict).data());
  } else {
    std::printf("%ux%u", unsigned{found.geometry.width}, unsigned{found.geometry.height});
  }
  return 0;
}
