// The page's process: nothing interrupts a call into the module, so there is nothing to hold.
#include "platform/process.hpp"

namespace platform {

InterruptionsHeld::InterruptionsHeld() {}
InterruptionsHeld::~InterruptionsHeld() {}

}  // namespace platform
