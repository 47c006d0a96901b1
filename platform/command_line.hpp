// The customs of the system's command line that the batch follows.
#pragma once

#include <string_view>

namespace platform {

// True for the system's own way of asking a program for help, besides --help and -h: "/?" on
// Windows; none on POSIX, where "/?" is a path.
bool is_system_help_switch(std::string_view argument);

}  // namespace platform
