// Where whole blocks of output bytes go: a file in the programs, memory in tests and benchmarks.
#pragma once

#include <cstddef>

namespace platform {

class ByteSink {
 public:
  virtual void write(const unsigned char* data, std::size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

}  // namespace platform
