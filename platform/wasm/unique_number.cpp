// The number behind the names of temporary files in the page: one process, so a count of the
// calls is unique enough.
#include "platform/system_file.hpp"

namespace platform::system {

unsigned long unique_number() {
  static unsigned long calls = 0;
  return ++calls;
}

}  // namespace platform::system
