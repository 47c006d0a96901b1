// The unique-number seam of the test builds of the programs: with GLT_UNIQUE_NUMBER=N
// (hexadecimal), the calls give N, N+1, N+2 and so on, so that a test knows the names of the
// temporary files beforehand (N = 0x123456: "A.GIF~123456", then "A.GIF~123457" when that one is
// taken). Without it, the clock gives a number as the system's would.
#include <chrono>
#include <cstdlib>

#include "platform/system_file.hpp"

namespace platform::system {

unsigned long unique_number() {
  static unsigned long next = [] {
    const char* chosen = std::getenv("GLT_UNIQUE_NUMBER");
    if (chosen != nullptr) return std::strtoul(chosen, nullptr, 16);
    return static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count() *
                                      40503);
  }();
  return next++;
}

}  // namespace platform::system
