#include "convert/picture_file.hpp"

#include "capture/format.hpp"

namespace convert {
namespace {

using platform::FileStart;

bool is_capture(const FileStart& start) {
  return start.found == FileStart::Found::file && start.bytes == capture::signature;
}

bool is_capture(const std::string& name) {
  return is_capture(platform::read_start(name, capture::signature.size()));
}

}  // namespace

Refusal PictureFile::may_write() {
  if (platform::same_file(capture_name_, picture_name_)) return Refusal::own_picture;
  const FileStart start = platform::read_start(picture_name_, capture::signature.size());
  if (start.found == FileStart::Found::unreadable) return Refusal::cannot_write;
  if (is_capture(start)) return Refusal::picture_is_capture;
  if (platform::written_by_this_process(picture_name_)) return Refusal::made_in_this_run;
  return Refusal::none;
}

// A capture put at the picture's name since may_write() looked is not replaced either, nor, in a
// folder that ignores case, a picture of this run under another spelling of the name, which only
// the temporary file's folder can tell: the temporary file is given up at once.
platform::ByteSink* PictureFile::create(Refusal& refusal) {
  file_.emplace(picture_name_);
  if (file_->failed()) {
    refusal = Refusal::cannot_write;
  } else if (is_capture(picture_name_)) {
    refusal = Refusal::picture_is_capture;
  } else if (file_->made_earlier_in_run()) {
    refusal = Refusal::made_in_this_run;
  } else {
    return &*file_;
  }
  file_->abandon();
  return nullptr;
}

Refusal PictureFile::commit() {
  return file_->commit() ? Refusal::none : unwritten();
}

Refusal PictureFile::give_up() {
  const Refusal why = unwritten();
  file_->abandon();  // the temporary file goes
  return why;
}

std::string PictureFile::left_behind() const {
  return file_ ? file_->left_behind() : std::string();
}

// A capture put at the picture's name while the picture was written is what stopped it there.
Refusal PictureFile::unwritten() const {
  if (file_->target_changed() && is_capture(picture_name_)) return Refusal::picture_is_capture;
  return Refusal::cannot_write;
}

}  // namespace convert
