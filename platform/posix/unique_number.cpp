// The number behind the names of temporary files on POSIX systems: the process's own, mixed with
// the time it started and a count of the calls.
#include <unistd.h>

#include <ctime>

#include "platform/system_file.hpp"

namespace platform::system {

unsigned long unique_number() {
  static const unsigned long start = static_cast<unsigned long>(::getpid()) * 2654435761UL ^
                                     static_cast<unsigned long>(std::time(nullptr));
  static unsigned long calls = 0;
  return start + calls++ * 40503UL;
}

}  // namespace platform::system
