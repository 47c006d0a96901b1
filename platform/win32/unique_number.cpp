// The number behind the names of temporary files on Windows: the process's own, mixed with the
// time it started and a count of the calls.
#include <windows.h>

#include "platform/system_file.hpp"

namespace platform::system {

unsigned long unique_number() {
  static const unsigned long start = GetCurrentProcessId() * 2654435761UL ^ GetTickCount();
  static unsigned long calls = 0;
  return start + calls++ * 40503UL;
}

}  // namespace platform::system
