/*
 * Guards the picture's name before anything is written there and words the outcome afterwards.
 * may_write_picture() looks at what is at the name now; created() and commit_after_progress() then
 * ask the output file itself how it fared.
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

}  // namespace

bool may_write_picture(const std::string& picture) {
  const FileStart start = platform::read_start(picture, signature.size());
  if (start.found == FileStart::Found::unreadable) {
    report_unwritten(picture);
    return false;
  }
  const std::string shown = platform::shown_name(picture);
  // Only as many bytes as the signature has were read, so a shorter file compares unequal and may
  // be replaced.
  if (start.found == FileStart::Found::file && start.bytes == signature) {
    console_line("The file " + shown + " is a capture; it is not replaced.");
    return false;
  }
  // A.GLT and A.DAT both lead to A.GIF: the second is refused here instead of replacing the first
  // one's picture.
  if (platform::written_by_this_process(picture)) {
    console_line("The picture " + shown +
                 " was made from another capture in this run; it is not replaced.");
    return false;
  }
  return true;
}

bool created(const platform::OutputFile& picture) {
  if (picture.failed()) report_unwritten(picture);
  return !picture.failed();
}

void report_unwritten(const platform::OutputFile& picture) {
  report_unwritten(picture.target());
}

bool commit_after_progress(platform::OutputFile& picture) {
  if (picture.commit()) {
    console_line("Done.");
    return true;
  }
  // This line ends the progress line first, so that the reason stands on a line of its own.
  console_line("Failed.");
  report_unwritten(picture);
  return false;
}

}  // namespace capture
