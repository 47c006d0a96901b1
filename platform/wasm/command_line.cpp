// The page has no command line: no switch asks for help.
#include "platform/command_line.hpp"

namespace platform {

bool is_system_help_switch(std::string_view) {
  return false;
}

}  // namespace platform
