#include "platform/standard_streams.hpp"

#include <algorithm>
#include <cstring>

#include "platform/system_file.hpp"

namespace platform {

FileBytes read_standard_input(std::size_t size) {
  FileBytes input;
  const system::Handle handle = system::standard_input();
  if (handle == system::no_handle) return input;
  input.opened = true;
  input.bytes = obtain_block(size);
  input.asked = size;
  while (input.held < size) {
    const std::size_t part = std::min(size - input.held, stream_buffer_size);
    const long got = system::read(handle, input.bytes.get() + input.held, part);
    if (got < 0) input.broken = true;
    if (got <= 0) break;
    input.held += static_cast<std::size_t>(got);
  }
  // Its size is what it held: a pipe tells no size before its end. One that held more than the
  // size asked for is no shorter than that.
  input.size = input.held;
  if (input.broken) input.size = size;
  std::memset(input.bytes.get() + input.held, 0, size - input.held);
  return input;
}

void StandardOutput::write(const unsigned char* data, std::size_t size) {
  if (!failed_ && !system::write_all(system::standard_output(), data, size)) failed_ = true;
}

}  // namespace platform
