// The plane store read from a capture file: each 32 KB half obtained just before its read, in file
// order.
#include "capture/video_memory.hpp"

namespace capture {

PlaneStore::PlaneStore(platform::InputFile& input) {
  for (platform::Block& half : halves_) {
    half = platform::obtain_block(half_size);
    input.read(half.get(), half_size);
  }
}

}  // namespace capture
