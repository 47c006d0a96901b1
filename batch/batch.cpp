#include "batch/batch.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "batch/capture_info.hpp"
#include "batch/capture_walk.hpp"
#include "batch/options.hpp"
#include "convert/convert_file.hpp"
#include "convert/picture_name.hpp"
#include "platform/console.hpp"
#include "platform/directory.hpp"
#include "platform/file_stream.hpp"
#include "platform/shown_name.hpp"
#include "platform/system_file.hpp"

namespace batch {
namespace {

using platform::console_error_line;
using platform::console_line;

constexpr int some_file_failed_status = 1;
constexpr int usage_status = 2;

void show_banner(const convert::Program& program) {
  console_line(std::string(program.name).append(" v").append(program.version));
  console_line(program.purpose);
  console_line();
}

void show_syntax(const convert::Program& program) {
  console_line(std::string("Syntax : ").append(program.name).append(" <Source>"));
  console_line(" <Source> :  Wildcard of GLT files (extension not needed)");
  console_line();
  console_line(program.will_create);
}

bool ends_in_separator(const std::string& path) {
  return !path.empty() && platform::name_start(path) == path.size();
}

// An argument that names a folder as typed stands for the captures in it.
std::string wildcard_of(const std::string& argument) {
  if (!platform::system::is_folder(argument)) return argument;
  return ends_in_separator(argument) ? argument + "*" : argument + platform::separator + "*";
}

// Under -r -t, a folder named as an argument keeps its own name below the target, as cp -r
// does: "shots/a" puts its pictures in DIR/a/. "." and ".." have no name of their own, and a
// wildcard's matches go directly in the target: nothing.
std::string own_folder_of(const std::string& argument) {
  std::string folder = argument;
  while (ends_in_separator(folder) && folder.size() > 1) folder.pop_back();
  const std::string name = folder.substr(platform::name_start(folder));
  if (name.empty() || name == "." || name == ".." || !platform::system::is_folder(argument)) {
    return "";
  }
  return name + platform::separator;
}

// One run over every argument: each file found is converted (or described) once, at its first
// finding, and every failure is remembered for the exit status.
class Batch {
 public:
  Batch(const CommandLine& line, const convert::Program& program, std::string target_folder)
      : line_(line), program_(program), target_folder_(std::move(target_folder)) {}

  void convert_argument(const std::string& argument) {
    if (argument == convert::standard_stream) return take({argument, ""});
    const std::optional<std::string> mask =
        platform::expand_path(search_mask(wildcard_of(argument)));
    if (!mask) {
      console_error_line("The current folder cannot be found.");
      failed_ = true;
      return;
    }
    const std::string below = own_folder(argument);
    const WalkResult walk =
        walk_matches(*mask, line_.recursive, listings_, [&](const FoundEntry& entry) {
          take({entry.name, below + entry.below});
        });
    if (walk.found == 0 && !walk.argument_unreadable) {
      console_error_line("No file matches " + platform::shown_name(*mask) + ".");
    }
    failed_ = failed_ || walk.found == 0 || walk.unreadable_folder;
  }

  bool failed() const { return failed_; }

  std::string own_folder(const std::string& argument) const {
    return line_.recursive && !target_folder_.empty() ? own_folder_of(argument) : "";
  }

  // -o: the one capture the arguments find, its picture to `output` ("-": standard output).
  int convert_to_output(const std::string& output, const std::vector<std::string>& arguments) {
    collecting_ = true;
    for (const std::string& argument : arguments) convert_argument(argument);
    collecting_ = false;
    if (collected_.size() > 1) {
      console_error_line("Option -o takes one capture, not " + std::to_string(collected_.size()) +
                         "; see " + command_name(program_) + " --help");
      return usage_status;
    }
    if (collected_.empty()) return some_file_failed_status;
    const std::optional<std::string> picture =
        output == convert::standard_stream ? output : platform::expand_path(output);
    if (!picture) {
      console_error_line("The current folder cannot be found.");
      return some_file_failed_status;
    }
    convert_capture(collected_.front().name, *picture);
    return failed_ ? some_file_failed_status : 0;
  }

 private:
  void take(const FoundEntry& entry) {
    if (found_before(entry.name)) return;
    if (collecting_) return collected_.push_back(entry);
    if (entry.name == convert::standard_stream && !line_.info) {
      return convert_capture(entry.name, entry.name);  // standard input to standard output
    }
    const std::string folder = target_folder_.empty() ? "" : target_folder_ + entry.below;
    if (converted_before(entry.name, folder)) return;
    if (line_.info) {
      failed_ = !show_capture_info(program_, entry.name, folder) || failed_;
    } else {
      // The mirrored folders are made only once the picture is about to be written.
      if (!entry.below.empty() && !target_folder_.empty()) {
        platform::before_next_picture([this, below = entry.below] { make_folders(below); });
      }
      convert_capture(entry.name,
                      convert::picture_name_for(entry.name, program_.extension, folder));
      platform::before_next_picture(nullptr);
    }
    platform::console_flush();
  }

  // True when the same capture file, through another link, has already been taken for the same
  // picture: the same name in the same picture folder.
  bool converted_before(const std::string& name, const std::string& picture_folder) {
    platform::system::Identity capture;
    if (!platform::system::identity(name, capture)) return false;
    const std::size_t cut = platform::name_start(name);
    const std::string folder = picture_folder.empty() ? name.substr(0, cut) : picture_folder;
    return !seen_captures_.emplace(capture, folder + name.substr(cut)).second;
  }

  // True when an earlier argument found this path, by this or another spelling ("A.GLT" and
  // "x/../A.GLT"): an entry is known by its folder's identity and its name (a link beside a file
  // is an entry of its own), or by its whole name where the folder has no identity to give.
  bool found_before(const std::string& name) {
    const std::size_t cut = platform::name_start(name);
    platform::system::Identity folder;
    if (platform::system::identity(name.substr(0, cut), folder)) {
      return !seen_entries_.emplace(folder, name.substr(cut)).second;
    }
    return !seen_.insert(name).second;
  }

  // A quiet run shows a capture's lines only when its picture is not what it should be.
  void convert_capture(const std::string& name, const std::string& picture) {
    if (line_.quiet) platform::console_hold();
    const convert::Job job{name, picture, line_.encoder ? line_.encoder : program_.encoder,
                           plain_progress_};
    const convert::Outcome outcome = convert::convert_file(program_, job);
    if (line_.quiet) {
      const std::string lines = platform::console_end_hold();
      if (outcome != convert::Outcome::converted) platform::console_error_write(lines);
    }
    failed_ = failed_ || outcome == convert::Outcome::not_converted;
  }

  // The folders of the target that mirror `below`, made where missing. One that cannot be made
  // leaves the conversion to say "Could not write" for its picture.
  void make_folders(const std::string& below) {
    if (below == made_) return;
    for (std::size_t end = 0; (end = below.find(platform::separator, end)) != std::string::npos;) {
      platform::make_folder(target_folder_ + below.substr(0, end++));
    }
    made_ = below;
  }

  const CommandLine& line_;
  const convert::Program& program_;
  const std::string target_folder_;  // ends in a separator; empty: pictures beside captures
  // The progress line in its final state alone: in a quiet run, and where no terminal shows it.
  const bool plain_progress_ = line_.quiet || !platform::console_is_terminal();
  std::set<std::pair<platform::system::Identity, std::string>> seen_entries_;
  std::set<std::string> seen_;  // names whose folder has no identity to give
  std::set<std::pair<platform::system::Identity, std::string>> seen_captures_;
  std::string made_;  // the last folders made below the target
  bool failed_ = false;
  FolderListings listings_;  // every folder listed once in the run
  bool collecting_ = false;  // -o: the captures found are counted first
  std::vector<FoundEntry> collected_;
};

// A name as the lines show it, quoted where it is empty or has spaces at its ends, which would
// not show.
std::string quoted_where_unclear(const std::string& name) {
  const bool unclear = name.empty() || name.front() == ' ' || name.back() == ' ';
  return unclear ? '"' + platform::shown_name(name) + '"' : platform::shown_name(name);
}

// The folder without a last "." component ("out/." is "out").
std::string without_last_dot(std::string folder) {
  while (folder.size() > 1 && folder.back() == '.' &&
         platform::name_start(folder) == folder.size() - 1) {
    folder.pop_back();
    if (folder.size() > 1 && platform::name_start(folder) == folder.size()) folder.pop_back();
  }
  return folder;
}

// The -t folder as the pictures' full path, ending in a separator; nothing, with the line that
// says why, when it is no folder or cannot be expanded.
std::optional<std::string> target_folder(const std::string& typed, int& status) {
  if (!platform::system::is_folder(typed)) {
    console_error_line(quoted_where_unclear(typed) + " is not a folder.");
    status = usage_status;
    return std::nullopt;
  }
  const std::optional<std::string> folder = platform::expand_path(typed);
  if (!folder) {
    console_error_line("The current folder cannot be found.");
    status = some_file_failed_status;
    return std::nullopt;
  }
  const std::string plain = without_last_dot(*folder);
  return ends_in_separator(plain) ? plain : plain + platform::separator;
}

}  // namespace

std::string search_mask(const std::string& argument) {
  const bool has_extension =
      argument.find('.', platform::name_start(argument)) != std::string::npos;
  return has_extension ? argument : argument + ".GLT";
}

// Whether the run puts a picture on standard output: "-o -", or "-" as a name without -o.
bool picture_to_output(const CommandLine& line) {
  if (line.help || line.version || line.info || !line.error.empty()) return false;
  if (line.output) return *line.output == convert::standard_stream;
  return std::find(line.names.begin(), line.names.end(), convert::standard_stream) !=
         line.names.end();
}

int run(const std::vector<std::string>& arguments, const convert::Program& program) {
  const CommandLine line = read_command_line(arguments, program);
  const bool to_output = picture_to_output(line);
  if (to_output) platform::console_all_to_error();  // standard output carries the picture
  if (!line.quiet) show_banner(program);
  if (!line.error.empty()) {
    console_error_line(line.error);
    return usage_status;
  }
  if (line.help) {
    show_syntax(program);
    for (const std::string& option : option_lines(program)) console_line(option);
    return 0;
  }
  if (line.version) return 0;
  if (line.names.empty()) {
    show_syntax(program);
    return usage_status;
  }
  if (to_output && platform::console_is_terminal()) {  // as gzip refuses
    console_error_line(
        "The picture would go to a terminal; redirect standard output or use -o FILE.");
    return usage_status;
  }
  std::string target;
  if (line.target) {
    int status = 0;
    const std::optional<std::string> folder = target_folder(*line.target, status);
    if (!folder) return status;
    target = *folder;
  }
  Batch batch(line, program, target);
  if (line.output && !line.info) return batch.convert_to_output(*line.output, line.names);
  for (const std::string& name : line.names) batch.convert_argument(name);
  return batch.failed() ? some_file_failed_status : 0;
}

}  // namespace batch
