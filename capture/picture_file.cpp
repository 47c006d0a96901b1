/*
 * Guards the name a picture is written under and prints the lines about how the writing ended. The
 * checks follow the order of the work: may_write_picture() looks before there is a temporary file,
 * created() looks again once there is one, and commit_after_progress() puts the picture in place.
 * No state is kept here; what became of a picture is asked of its OutputFile.
 */
#include "capture/picture_file.hpp"

#include "capture/capture_file.hpp"
#include "platform/console.hpp"
#include "platform/shown_name.hpp"

namespace capture {
namespace {

using platform::console_line;
using platform::FileStart;

void report_unwritten(const std::string& picture) {
  console_line("Could not write " + platform::shown_name(picture));
}

void report_capture(const std::string& picture) {
  console_line("The file " + platform::shown_name(picture) + " is a capture; it is not replaced.");
}

void report_made_in_run(const std::string& picture) {
  console_line("The picture " + platform::shown_name(picture) +
               " was made from another capture in this run; it is not replaced.");
}

// A temporary file that its folder would not let go (it became unwritable meanwhile).
void report_left_behind(const platform::OutputFile& picture) {
  if (picture.left_behind().empty()) return;
  console_line("The temporary file " + platform::shown_name(picture.left_behind()) +
               " could not be removed.");
}

bool is_capture(const FileStart& start) {
  // The comparison is exact, so a file shorter than the signature cannot match.
  return start.found == FileStart::Found::file && start.bytes == signature;
}

bool is_capture(const std::string& name) {
  return is_capture(platform::read_start(name, signature.size()));
}

}  // namespace

bool may_write_picture(const std::string& picture) {
  const FileStart start = platform::read_start(picture, signature.size());
  // Judged first, since is_capture() is false for an unreadable start and would let it through.
  if (start.found == FileStart::Found::unreadable) {
    report_unwritten(picture);
    return false;
  }
  if (is_capture(start)) {
    report_capture(picture);
    return false;
  }
  if (platform::written_by_this_process(picture)) {
    report_made_in_run(picture);
    return false;
  }
  return true;
}

bool created(platform::OutputFile& picture) {
  if (!picture.failed() && is_capture(picture.target())) {
    report_capture(picture.target());
    picture.abandon();
    report_left_behind(picture);
    return false;
  }
  if (!picture.failed() && picture.made_earlier_in_run()) {
    report_made_in_run(picture.target());
    picture.abandon();
    report_left_behind(picture);
    return false;
  }
  if (picture.failed()) report_unwritten(picture);
  return !picture.failed();
}

void report_unwritten(const platform::OutputFile& picture) {
  // The name is read again only if target_changed() says so; other failures get the plain line.
  if (picture.target_changed() && is_capture(picture.target())) {
    report_capture(picture.target());
  } else {
    report_unwritten(picture.target());
  }
  report_left_behind(picture);
}

bool commit_after_progress(platform::OutputFile& picture) {
  if (picture.commit()) {
    console_line("Done.");
    report_left_behind(picture);
    // False here still means a picture in place, with its temporary file left beside it.
    return picture.left_behind().empty();
  }
  console_line("Failed.");
  report_unwritten(picture);
  return false;
}

}  // namespace capture
