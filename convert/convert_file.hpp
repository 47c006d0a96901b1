// The programs' conversion: the capture read from its file, the picture put in its own. In a
// pipe, the name "-" stands for standard input as the capture and for standard output as the
// picture.
#pragma once

#include <string_view>

#include "convert/convert.hpp"

namespace convert {

inline constexpr std::string_view standard_stream = "-";

// The capture's bytes as a conversion reads them: the file of that name, or standard input.
platform::FileBytes capture_bytes(const std::string& name);

Outcome convert_file(const Program& program, const Job& job);

}  // namespace convert
