#include "batch/batch.hpp"

#include <optional>

#include "platform/command_line.hpp"
#include "platform/console.hpp"
#include "platform/directory.hpp"

namespace batch {
namespace {

using platform::console_error_line;
using platform::console_line;

void show_banner(const Program& program) {
  console_line(std::string(program.name).append(" v").append(program.version));
  console_line(program.purpose);
  console_line();
}

void show_syntax(const Program& program) {
  console_line(std::string("Syntax : ").append(program.name).append(" <Source>"));
  console_line(" <Source> :  Wildcard of GLT files (extension not needed)");
  console_line();
  console_line(program.will_create);
}

// The program's name as it is typed on POSIX systems: "glt2gif".
std::string command_name(const Program& program) {
  std::string name(program.name);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

bool asks_for_help(const std::string& argument) {
  return argument == "--help" || argument == "-h" || platform::is_system_help_switch(argument);
}

void report_no_match(const std::string& full_mask) {
  console_error_line("No file matches " + full_mask + ".");
}

void convert_matches(const std::string& argument, const Program& program) {
  const std::optional<std::string> mask = platform::expand_path(search_mask(argument));
  if (!mask) {
    console_line("The current folder cannot be found.");
    return;
  }
  const std::vector<std::string> entries = platform::matching_entries(*mask);
  if (entries.empty()) report_no_match(*mask);
  const std::string folder = mask->substr(0, platform::name_start(*mask));
  for (const std::string& entry : entries) {
    program.convert(folder + entry);
    platform::console_flush();
  }
}

}  // namespace

std::string search_mask(const std::string& argument) {
  const bool has_extension =
      argument.find('.', platform::name_start(argument)) != std::string::npos;
  return has_extension ? argument : argument + ".GLT";
}

int run(const std::vector<std::string>& arguments, const Program& program) {
  show_banner(program);
  if (arguments.size() == 1 && arguments[0] == "--version") return 0;
  if (arguments.size() != 1 || asks_for_help(arguments[0])) {
    show_syntax(program);
    platform::console_flush();
    if (arguments.size() >= 2 && platform::shell_expands_wildcards()) {
      console_error_line("Quote the wildcard, as in: " + command_name(program) + " '*.GLT'");
    }
    return 0;
  }
  convert_matches(arguments[0], program);
  return 0;
}

}  // namespace batch
