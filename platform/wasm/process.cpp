// The page's process: no standard streams to open, no signals, and a console that cannot go away.
#include "platform/process.hpp"

namespace platform {

void open_missing_standard_streams() {}  // the console is the page's screen in memory

void remove_unfinished_on_interruption() {}  // nothing interrupts a call into the module

InterruptionsHeld::InterruptionsHeld() {}  // so there is nothing to hold
InterruptionsHeld::~InterruptionsHeld() {}

void ignore_lost_output() {}  // the screen is memory: console text is never lost

std::vector<std::string> arguments(int argc, char** argv) {
  if (argc < 1) return {};
  return {argv + 1, argv + argc};
}

void prepare_console() {}  // the console keeps the bytes as written

}  // namespace platform
