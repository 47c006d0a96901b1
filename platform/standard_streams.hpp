// Standard input as a capture and standard output as a picture, for the programs in a pipe.
#pragma once

#include <cstddef>

#include "platform/byte_sink.hpp"
#include "platform/file_stream.hpp"

namespace platform {

// The first `size` bytes of standard input, read until its end or that size, whatever it is (a
// pipe, a file, a terminal): as read_file() gives a file's. Not opened when there is none.
FileBytes read_standard_input(std::size_t size);

// Standard output as the picture's bytes, written as they come. Any failure (the reader gone, a
// full disk) is kept, and later bytes are dropped.
class StandardOutput final : public ByteSink {
 public:
  void write(const unsigned char* data, std::size_t size) override;
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

}  // namespace platform
