#include "platform/memory.hpp"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/console.hpp"
#include "platform/process.hpp"
#include "platform/unfinished_files.hpp"

namespace platform {

void BlockRelease::operator()(unsigned char* block) const {
  release(block);
}

Block obtain_block(std::size_t size) {
  auto* block = static_cast<unsigned char*>(allocate(size));
  if (block == nullptr) stop_out_of_memory();
  return Block(block);
}

Block obtain_whole_block(std::size_t size) {
  auto* block = static_cast<unsigned char*>(allocate_whole(size));
  if (block == nullptr) stop_out_of_memory();
  return Block(block);
}

// Interruptions wait from here on, and the process ends before they may run: an interruption
// falling while a file is being removed would otherwise find its slot already empty and end the
// process before the file is gone.
void stop_out_of_memory() {
  const InterruptionsHeld held;
  remove_unfinished();
  // A quiet batch's lines for the capture that stops here, then the failure: on standard error.
  console_error_write(console_end_hold());
  console_error_line("Out of memory: the conversion stops here.");
  console_flush();
  std::_Exit(out_of_memory_status);
}

void stop_on_failed_new() {
  std::set_new_handler([] { stop_out_of_memory(); });
}

}  // namespace platform
