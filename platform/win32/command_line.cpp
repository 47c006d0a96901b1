/*
 * Only the exact argument "/?" counts; "/?x" or "-?" does not.
 */
#include "platform/command_line.hpp"

namespace platform {

bool is_system_help_switch(std::string_view argument) {
  return argument == "/?";
}

}  // namespace platform
