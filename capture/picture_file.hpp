// The picture's side of a conversion, the same in every converter.
#pragma once

#include "platform/file_stream.hpp"

namespace capture {

// The line for a picture that could not be created or written: "Could not write <picture>".
void report_unwritten(const platform::OutputFile& picture);

}  // namespace capture
