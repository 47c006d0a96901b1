#include "batch/batch.hpp"

#include "platform/console.hpp"
#include "platform/directory.hpp"

namespace batch {

using platform::console_line;

std::string search_mask(const std::string& argument) {
  const bool has_extension =
      argument.find('.', platform::name_start(argument)) != std::string::npos;
  return has_extension ? argument : argument + ".GLT";
}

int run(const std::vector<std::string>& arguments, const Program& program) {
  console_line(std::string(program.name).append(" v").append(program.version));
  console_line(program.purpose);
  console_line();
  if (arguments.size() != 1) {
    console_line(std::string("Syntax : ").append(program.name).append(" <Source>"));
    console_line(" <Source> :  Wildcard of GLT files (extension not needed)");
    console_line();
    console_line(program.will_create);
    platform::console_flush();
    return 0;
  }
  const std::string mask = platform::expand_path(search_mask(arguments[0]));
  const std::string folder = mask.substr(0, platform::name_start(mask));
  for (const std::string& entry : platform::matching_entries(mask)) {
    program.convert(folder + entry);
    platform::console_flush();
  }
  return 0;
}

}  // namespace batch
