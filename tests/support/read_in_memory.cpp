// read_in_memory FILE: the capture's picture from its bytes, as the image viewers' skins get it;
// prints "WIDTHxHEIGHT" or the reason it has none (no line break, the same on every system), and
// ends with 0 either way. Built with the allocation seam, so that a test can make each of its
// allocations fail.
#include <cstdio>

#include "capture/picture_from_bytes.hpp"

namespace {
unsigned char bytes[2 * 262977];  // no allocation of the driver's own
}

int main(int argc, char** argv) {
  std::FILE* file = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
  if (file == nullptr) return 2;
  const std::size_t size = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  const capture::MemoryPicture picture = capture::picture_from_bytes({bytes, size});
  if (picture.refusal != capture::Refusal::none) {
    std::printf("%s", capture::refusal_text(picture.refusal).data());
  } else {
    std::printf("%ux%u", unsigned{picture.shape.geometry.width},
                unsigned{picture.shape.geometry.height});
  }
  return 0;
}
