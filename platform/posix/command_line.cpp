/*
 * Gives the fixed POSIX answers about the command line.
 */
#include "platform/command_line.hpp"

namespace platform {

bool is_system_help_switch(std::string_view) {
  return false;
}

bool shell_expands_wildcards() {
  return true;
}

}  // namespace platform
