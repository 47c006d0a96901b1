#include "platform/file_stream.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "platform/directory.hpp"
#include "platform/process.hpp"
#include "platform/unfinished_files.hpp"

namespace platform {

FileBytes read_file(const std::string& name, std::size_t size) {
  FileBytes file;
  const system::Handle handle = system::open_for_reading(name);
  if (handle == system::no_handle) return file;
  file.opened = true;
  const std::int64_t at_open = system::size(handle);
  file.size = at_open < 0 ? 0 : static_cast<std::uint64_t>(at_open);
  file.bytes = obtain_block(size);
  file.asked = size;
  while (file.held < size) {
    const std::size_t part = std::min(size - file.held, stream_buffer_size);
    const long got = system::read(handle, file.bytes.get() + file.held, part);
    if (got > 0) file.held += static_cast<std::size_t>(got);
    if (got < 0 || (got == 0 && file.held < file.size)) file.broken = true;
    if (got <= 0) break;
  }
  system::close(handle);
  std::memset(file.bytes.get() + file.held, 0, size - file.held);
  return file;
}

namespace {

// Drops the last character of a UTF-8 name: its continuation bytes and the byte that leads them.
void drop_last_character(std::string& name) {
  while (!name.empty()) {
    const auto last = static_cast<unsigned char>(name.back());
    name.pop_back();
    if ((last & 0xC0) != 0x80) return;
  }
}

// The temporary file beside the target: the target's name, '~' and six hexadecimal digits that
// no other process is likely to pick at the same moment. Where that would pass the system's limit
// for a name, the target's name is cut short, by whole characters from its end, so that a
// temporary file left behind still shows which file it was to become.
std::string temporary_name(const std::string& target) {
  const unsigned long number = system::unique_number();
  static const char digits[] = "0123456789abcdef";
  std::string suffix = "~";
  for (int shift = 20; shift >= 0; shift -= 4) suffix += digits[(number >> shift) & 0xF];
  const std::size_t cut = name_start(target);
  const std::string folder = target.substr(0, cut);
  std::string name = target.substr(cut);
  const std::size_t limit = system::longest_name(folder);
  while (!name.empty() && system::name_length(name + suffix) > limit) drop_last_character(name);
  return folder + name + suffix;
}

// A new, empty temporary file beside the target, remembered as unfinished, with the owner and
// permission bits of an earlier file of the target's name, which `earlier` describes; fails when
// the rename could not or may not replace what is there (a folder, or a file the user may not
// write) or when the file cannot be remembered. A name already taken, by a file left behind, say,
// leads to the next. The name is made before the file, and nothing is allocated between creating
// and remembering it, so that neither an interruption nor memory running out can fall between
// the two.
system::Handle create_beside(const std::string& target, std::string& temporary,
                             system::Earlier& earlier, UnfinishedSlot& slot) {
  if (system::is_folder(target)) return system::no_handle;
  earlier = system::earlier_file(target);
  if (!earlier.replaceable) return system::no_handle;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    temporary = temporary_name(target);
    const system::Place place = system::place_of(temporary);
    bool exists = false;
    const InterruptionsHeld held;
    const system::Handle handle = system::create_new(temporary, exists);
    if (handle != system::no_handle) {
      slot = remember_unfinished(handle, place);
      if (slot != not_remembered) {
        system::take_over(handle, earlier);
        return handle;
      }
      system::close_and_remove(handle, place.folder, place.name.c_str());  // no stop could
      break;
    }
    system::release_place(place.folder);
    if (!exists) break;
  }
  temporary.clear();
  return system::no_handle;
}

// The files that OutputFile::commit has put in place in this process.
std::set<system::Identity>& written_files() {
  static std::set<system::Identity> files;
  return files;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  system::Identity first, second;
  return system::identity(a, first) && system::identity(b, second) && first == second;
}

bool written_by_this_process(const std::string& name) {
  const std::set<system::Identity>& files = written_files();
  system::Identity file;
  return !files.empty() && system::identity(name, file) && files.count(file) != 0;
}

FileStart read_start(const std::string& name, std::size_t count) {
  FileStart start;
  const system::Handle handle = system::open_for_reading(name);
  if (handle == system::no_handle) {
    if (system::exists(name)) start.found = FileStart::Found::unreadable;
    return start;
  }
  start.bytes.resize(count);
  const long got =
      system::read_at(handle, 0, reinterpret_cast<unsigned char*>(start.bytes.data()), count);
  system::close(handle);
  start.found = got < 0 ? FileStart::Found::unreadable : FileStart::Found::file;
  start.bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return start;
}

OutputFile::OutputFile(std::string target)
    : buffer_(obtain_block(stream_buffer_size)), target_(std::move(target)) {
  handle_ = create_beside(target_, temporary_, earlier_, slot_);
  if (handle_ == system::no_handle) {
    failed_ = true;
    return;
  }
  system::Identity file;
  if (system::identity(handle_, file)) identity_ = file;  // the target's, once renamed
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::write(const unsigned char* data, std::size_t size) {
  while (size > 0) {
    if (fill_ == stream_buffer_size) drain();
    const std::size_t part = std::min(size, stream_buffer_size - fill_);
    std::memcpy(buffer_.get() + fill_, data, part);
    fill_ += part;
    data += part;
    size -= part;
  }
}

void OutputFile::drain() {
  if (!failed_ && fill_ > 0 && !system::write_all(handle_, buffer_.get(), fill_)) failed_ = true;
  fill_ = 0;
}

// The picture's identity joins the written files before the rename, as that may allocate: once
// the picture is in place, nothing is left that can fail.
bool OutputFile::commit() {
  drain();
  if (handle_ == system::no_handle) return false;
  if (identity_) written_files().insert(*identity_);
  unfinished_closed(slot_);
  const bool closed = system::close(handle_);
  handle_ = system::no_handle;
  if (!closed || failed_ || !put_in_place()) {
    if (identity_) written_files().erase(*identity_);
    abandon();
    return false;
  }
  temporary_.clear();  // it is the target now
  forget_unfinished(slot_);
  slot_ = not_remembered;
  return true;
}

// What is at the target's name is looked at once more: the earlier file may be replaced only if
// it is still the one that was there when the temporary file was made, and where there was none,
// nothing that has appeared since is replaced.
bool OutputFile::put_in_place() {
  const system::Entry now = system::entry_at(target_);
  if (earlier_.entry.present && now.present) {
    changed_ = now != earlier_.entry;
    return !changed_ && system::replace(temporary_, target_);
  }
  bool taken = false;
  const bool placed = system::rename_new(temporary_, target_, taken);
  changed_ = taken;
  return placed;
}

void OutputFile::abandon() {
  failed_ = true;
  discard();
}

// The temporary file is forgotten only once it is gone: until then a stop removes it.
void OutputFile::discard() {
  if (handle_ != system::no_handle) {
    unfinished_closed(slot_);
    system::close(handle_);
    handle_ = system::no_handle;
  }
  if (!temporary_.empty()) system::remove(temporary_);
  temporary_.clear();
  forget_unfinished(slot_);
  slot_ = not_remembered;
}

}  // namespace platform
