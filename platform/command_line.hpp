// The customs of the system's command line that the batch follows.
#pragma once

#include <string_view>

namespace platform {

// True for the system's own way of asking a program for help, besides --help and -h: "/?" on
// Windows; none on POSIX, where "/?" is a path.
bool is_system_help_switch(std::string_view argument);

// True where the shell turns an unquoted wildcard into the list of matching names before the
// program starts, as POSIX shells do; cmd.exe passes it on as typed.
bool shell_expands_wildcards();

}  // namespace platform
