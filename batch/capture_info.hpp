// The line --info gives for one capture, from the checks a conversion makes before it writes
// anything, with nothing written to disk.
#pragma once

#include <string>

#include "convert/program.hpp"

namespace batch {

// "<capture>: <W>x<H>, <layout>, version <major>.<minor>, <n> colours used", with ", truncated"
// for a file that ends early; or, for a file that the conversion would refuse, "<capture>:
// refused: " and the first line of its refusal. True when the conversion would take it.
bool show_capture_info(const convert::Program& program, const std::string& name,
                       const std::string& picture_folder);

}  // namespace batch
