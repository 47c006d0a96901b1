/*
 * Turns the arguments after the program's name into a CommandLine and builds the option texts for
 * --help. One table of common options serves both jobs, so a row added there is recognised and
 * described together; the program's own options follow it and select an encoder. Reader goes
 * through the arguments with one shared position, which an option that needs a value may move on
 * by one more. The first error ends the reading, and the caller must look at it before using the
 * other fields.
 */
#include "batch/options.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/command_line.hpp"
#include "platform/shown_name.hpp"

namespace batch {
namespace {

// The options every program has: each turns a flag of the command line on, but -t and -o, which
// take a value (`value`, and what it names for the line that asks for it). `letter` 0: no short
// form.
struct Option {
  char letter;
  std::string_view name;
  // Each row sets one of these two member pointers and leaves the other null. A null flag sends
  // the option to take_value, which then follows value without a check.
  bool CommandLine::*flag;                         // nullptr for an option that takes a value
  std::optional<std::string> CommandLine::*value;  // nullptr for a flag
  std::string_view value_names;                    // "a folder"
  std::string_view forms, help;                    // its line in --help
};
constexpr Option common_options[] = {
    {'t', "--target-directory", nullptr, &CommandLine::target, "a folder",
     "-t DIR, --target-directory=DIR", "Write the pictures into the folder DIR."},
    {'o', "--output", nullptr, &CommandLine::output, "a file", "-o FILE, --output=FILE",
     "Write the one capture's picture to FILE (- for standard output)."},
    {'r', "--recursive", &CommandLine::recursive, nullptr, "", "-r, --recursive",
     "Look for the captures in every subfolder too."},
    {'q', "--quiet", &CommandLine::quiet, nullptr, "", "-q, --quiet",
     "Show only the files that went wrong."},
    {0, "--info", &CommandLine::info, nullptr, "", "--info",
     "Describe each capture; convert nothing."},
    {'h', "--help", &CommandLine::help, nullptr, "", "-h, --help", "Show this text."},
    {0, "--version", &CommandLine::version, nullptr, "", "--version", "Show the banner alone."},
};

// " -r, --recursive", then the description from column 33 on.
std::string help_line(std::string_view forms, std::string_view help) {
  std::string line(" ");
  line.append(forms);
  // At least two spaces follow the forms. "-t DIR, --target-directory=DIR" has 30 characters, 31
  // with the leading space, so it just reaches 33; longer forms push their description to the
  // right instead of touching it.
  line.resize(std::max<std::size_t>(line.size() + 2, 33), ' ');
  return line.append(help);
}

// Keeps references to the arguments and the program, so both must outlive it. The result gathers
// in line_, which read does not reset, so one Reader serves one reading.
class Reader {
 public:
  Reader(const std::vector<std::string>& arguments, const convert::Program& program)
      : arguments_(arguments), program_(program) {}

  CommandLine read() {
    bool options_ended = false;
    // The position moves on before the argument is handled, so take_value finds the following
    // argument at next_. That is why the loop has no step of its own.
    for (next_ = 0; next_ < arguments_.size() && line_.error.empty();) {
      const std::string& argument = arguments_[next_++];
      if (!options_ended && argument == "--") {
        options_ended = true;
      } else if (!options_ended && platform::is_system_help_switch(argument)) {
        // Reading goes on after a help switch, so a later argument can still set an error, and run
        // reports that before it shows help.
        line_.help = true;
      } else if (options_ended || argument.size() < 2 || argument[0] != '-') {
        // The size test makes "-" and an empty argument names, and keeps argument[1] below within
        // bounds. After "--", even "-r" lands here.
        line_.names.push_back(argument);
      } else if (argument[1] == '-') {
        read_long(argument);
      } else {
        read_group(argument);
      }
    }
    // The count takes in every argument, so "--version -q" and a repeated --version both fail,
    // while --help beside it lifts the rule.
    if (line_.error.empty() && line_.version && !line_.help && arguments_.size() > 1) {
      fail("Option --version stands alone");
    }
    return line_;
  }

 private:
  void fail(const std::string& what) {
    // The first error is kept; a later one does not replace it.
    if (line_.error.empty()) line_.error = what + "; see " + command_name(program_) + " --help";
  }

  void unknown(std::string_view option) { fail("Unknown option " + platform::shown_name(option)); }

  // The value of an option that takes one: `attached` when it is there, else the next argument.
  void take_value(const Option& option, std::string_view typed,
                  std::optional<std::string_view> attached) {
    // An empty attached value is an error even when another argument follows: in "--output= x", x
    // is not taken as the file.
    if (attached && !attached->empty()) {  // "--target-directory=" names no folder
      line_.*option.value = std::string(*attached);
    } else if (!attached && next_ < arguments_.size()) {
      // The next argument is taken whatever it looks like: "-t -r" names the folder "-r" and does
      // not turn recursion on. A repeated option overwrites the earlier value.
      line_.*option.value = arguments_[next_++];
    } else {
      fail("Option " + std::string(typed) + " needs " + std::string(option.value_names));
    }
  }

  void apply(const Option& option, std::string_view typed, std::optional<std::string_view> value) {
    if (option.flag == nullptr) return take_value(option, typed, value);
    if (value) return fail("Option " + std::string(typed) + " takes no value");
    line_.*option.flag = true;
  }

  // "--name" or "--name=value".
  void read_long(std::string_view argument) {
    // Only the first '=' divides, so "--output=a=b" gives the value "a=b". Without one, equals is
    // npos and substr returns the whole argument as the name.
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    // Common options are tried first, so a program option with the same name would not be reached.
    for (const Option& option : common_options) {
      if (option.name == name) return apply(option, name, value);
    }
    for (const convert::ProgramOption& option : program_.options) {
      if (option.name != name) continue;
      if (value) return fail("Option " + std::string(name) + " takes no value");
      // When several encoder options are given, the last one wins.
      line_.encoder = option.encoder;
      return;
    }
    unknown(name);
  }

  // "-rq", "-tDIR", "-rqt DIR".
  void read_group(std::string_view argument) {
    for (std::size_t at = 1; at < argument.size() && line_.error.empty(); ++at) {
      const Option* found = nullptr;
      for (const Option& option : common_options) {
        // Rows without a short form hold 0 and are skipped. The search does not stop at a match,
        // so letters must stay unique or the later row would win.
        if (option.letter != 0 && option.letter == argument[at]) found = &option;
      }
      if (found == nullptr) return unknown(letter_at(argument, at));
      const std::string typed{'-', argument[at]};
      if (found->flag == nullptr) {
        const std::string_view rest = argument.substr(at + 1);
        // An empty rest is passed as no value, since take_value refuses an empty attached one. In
        // "-rqt out" the t ends the group and takes "out"; in "-tr" the folder is "r".
        return take_value(*found, typed, rest.empty() ? std::nullopt : std::optional(rest));
      }
      apply(*found, typed, std::nullopt);
    }
  }

  // "-" and the character at `at`, all its bytes where it is one of UTF-8's longer ones.
  static std::string letter_at(std::string_view argument, std::size_t at) {
    // A lead byte of 0xC0 or more draws in the continuation bytes after it (10xxxxxx), so the
    // bytes C3 A4 are reported together and the error line does not show half a character.
    std::size_t end = at + 1;
    if (static_cast<unsigned char>(argument[at]) >= 0xC0) {
      while (end < argument.size() && (static_cast<unsigned char>(argument[end]) & 0xC0) == 0x80)
        ++end;
    }
    std::string letter("-");
    return letter.append(argument.substr(at, end - at));
  }

  const std::vector<std::string>& arguments_;
  const convert::Program& program_;
  std::size_t next_ = 0;
  CommandLine line_;
};

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments,
                              const convert::Program& program) {
  return Reader(arguments, program).read();
}

std::vector<std::string> option_lines(const convert::Program& program) {
  std::vector<std::string> lines;
  for (const Option& option : common_options) lines.push_back(help_line(option.forms, option.help));
  for (const convert::ProgramOption& option : program.options) {
    // A program option has no separate forms text; its long name is all there is to type.
    lines.push_back(help_line(option.name, option.help));
  }
  return lines;
}

std::string command_name(const convert::Program& program) {
  std::string name(program.name);
  for (char& c : name) {
    // Only A to Z change, whatever the locale; digits stay as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

}  // namespace batch
