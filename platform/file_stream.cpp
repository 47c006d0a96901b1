#include "platform/file_stream.hpp"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "platform/case_folding.hpp"
#include "platform/directory.hpp"
#include "platform/process.hpp"
#include "platform/unfinished_files.hpp"
#include "platform/utf8.hpp"

namespace platform {

FileBytes read_file(const std::string& name, std::size_t size) {
  FileBytes file;
  const system::Handle handle = system::open_for_reading(name);
  if (handle == system::no_handle) return file;
  file.opened = true;
  const std::int64_t at_open = system::size(handle);
  file.size = at_open < 0 ? 0 : static_cast<std::uint64_t>(at_open);
  file.bytes = obtain_whole_block(size);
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
                             system::Earlier& earlier, system::Handle& held, system::Earlier& fresh,
                             UnfinishedSlot& slot) {
  if (system::is_folder(target)) return system::no_handle;
  earlier = system::earlier_file(target);
  held = earlier.entry.present ? system::hold(target) : system::no_handle;
  if (held != system::no_handle) earlier.entry = system::entry_of(held);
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
        fresh = system::own_attributes(handle);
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

// A name as a folder that ignores case compares it: each character by simple case folding, or,
// in a name that is not UTF-8, each ASCII letter.
std::u32string folded(const std::string& name) {
  std::optional<std::u32string> characters = decode_utf8(name);
  if (!characters) {
    characters.emplace();
    for (const char byte : name) {
      const auto c = static_cast<unsigned char>(byte);
      *characters += c < 0x80 ? fold_case(c) : char32_t{c};
    }
    return *characters;
  }
  for (char32_t& c : *characters) c = fold_case(c);
  return *characters;
}

// The pictures put in place in folders that ignore case, by volume and case-folded path.
using FoldedName = std::pair<std::uint64_t, std::u32string>;
std::set<FoldedName>& written_names() {
  static std::set<FoldedName> names;
  return names;
}

// True when the folder of `file` (a file of this process's own, just made) finds it under
// another spelling: no other file can have the swapped spelling of a fresh temporary name.
bool ignores_case(const std::string& file) {
  std::string swapped = file;
  bool letters = false;
  for (std::size_t at = name_start(file); at < swapped.size(); ++at) {
    char& c = swapped[at];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
      letters = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      letters = true;
    }
  }
  return letters && system::exists(swapped);
}

// Identity, size and the time of the last write: a swap or a rename itself changes the time of
// the last change, not that of the last write, which a file rewritten in place at its size shows.
bool same_as_earlier(const system::Entry& entry, const system::Entry& earlier) {
  return entry.present && entry.identity == earlier.identity && entry.size == earlier.size &&
         entry.modified == earlier.modified;
}

// Before the next picture's temporary file is made.
std::function<void()>& next_picture_preparation() {
  static std::function<void()> prepare;
  return prepare;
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

void before_next_picture(std::function<void()> prepare) {
  next_picture_preparation() = std::move(prepare);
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
  if (std::function<void()> prepare = std::exchange(next_picture_preparation(), nullptr)) {
    prepare();
  }
  handle_ = create_beside(target_, temporary_, earlier_, held_, fresh_, slot_);
  if (handle_ == system::no_handle) {
    failed_ = true;
    return;
  }
  system::Identity file;
  if (system::identity(handle_, file)) identity_ = file;  // the target's, once renamed
  case_insensitive_ = ignores_case(temporary_);
}

bool OutputFile::made_earlier_in_run() const {
  return case_insensitive_ && identity_ &&
         written_names().count({identity_->volume, folded(target_)}) != 0;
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

// The picture's identity and name join the written files before the rename, as that may
// allocate: once the picture is in place, nothing is left that can fail.
bool OutputFile::commit() {
  drain();
  if (handle_ == system::no_handle) return false;
  if (!failed_) take_attributes();
  const std::optional<FoldedName> name =
      case_insensitive_ && identity_
          ? std::optional<FoldedName>(FoldedName{identity_->volume, folded(target_)})
          : std::nullopt;
  const bool new_name = name && written_names().insert(*name).second;
  if (identity_) written_files().insert(*identity_);
  unfinished_closed(slot_);
  const bool closed = system::close(handle_);
  handle_ = system::no_handle;
  if (!closed || failed_ || !put_in_place()) {
    if (identity_) written_files().erase(*identity_);
    if (new_name) written_names().erase(*name);
    abandon();
    return false;
  }
  temporary_.clear();  // it is the target now
  forget_unfinished(slot_);
  slot_ = not_remembered;
  discard();
  return true;
}

// The owner and mode of what is at the target's name now, or the new file's own where the name
// is empty or holds a link: an earlier file that vanished meanwhile leaves nothing of itself.
void OutputFile::take_attributes() {
  const system::Earlier now = system::earlier_file(target_);
  system::take_over(handle_, now.own_file ? now : fresh_);
}

// Where nothing was at the target's name, nothing that has appeared since is replaced. Where
// something was, it is swapped with the picture in one step and looked at, so that no file can
// slip in between a look and a rename.
bool OutputFile::put_in_place() {
  if (!earlier_.entry.present) return place_new(temporary_, target_, true);
  const system::Place from = system::place_of(temporary_), to = system::place_of(target_);
  system::Move swapped = system::Move::failed;
  Swapped outcome = Swapped::kept;
  if (!from.name.empty() && !to.name.empty()) {
    const InterruptionsHeld held;  // and nothing allocated: what comes out is never lost
    swapped = system::exchange(from, to);
    if (swapped == system::Move::done) outcome = after_exchange(from, to);
  }
  system::release_place(from.folder);
  system::release_place(to.folder);
  if (swapped == system::Move::missing) return place_new(temporary_, target_, true);
  if (swapped == system::Move::unsupported) return replace_aside();
  if (swapped != system::Move::done) return false;
  if (outcome == Swapped::earlier_left || outcome == Swapped::other_left) {
    left_behind_ = temporary_;
    temporary_.clear();
  }
  return outcome == Swapped::kept || outcome == Swapped::earlier_left;
}

// The temporary name now holds what was at the target's name: the earlier file, which goes, or
// one that appeared meanwhile, which is swapped back and kept. Only this process knows the
// temporary name, so nothing else changes what it holds.
OutputFile::Swapped OutputFile::after_exchange(const system::Place& from,
                                               const system::Place& to) noexcept {
  if (same_as_earlier(system::entry_at(from), earlier_.entry)) {
    const bool removed = system::remove_at(from);
    forget_unfinished(slot_);
    slot_ = not_remembered;
    return removed ? Swapped::kept : Swapped::earlier_left;
  }
  changed_ = true;
  // What comes back must be the picture: a file that took the target's name from the picture
  // meanwhile is not removed either.
  if (system::exchange(from, to) == system::Move::done && identity_ &&
      system::entry_at(from).identity == *identity_) {
    return Swapped::swapped_back;
  }
  forget_unfinished(slot_);  // the other file stays under the temporary name, not removed
  slot_ = not_remembered;
  return Swapped::other_left;
}

// Without a swap: the file at the target's name is moved onto an empty file of this process's
// own beside it, looked at, and put back where it is not the earlier file; the picture then takes
// the name only if nothing is there. From the move on nothing is allocated until the names are
// settled, so that running out of memory cannot leave the earlier file aside.
bool OutputFile::replace_aside() {
  std::string aside;
  system::Place places[3];  // the aside file's, the target's, the picture's
  const Aside outcome = move_aside(aside, places);
  for (const system::Place& place : places) system::release_place(place.folder);
  switch (outcome) {
    case Aside::placed:
      return true;
    case Aside::placed_earlier_left:
      left_behind_ = aside;
      return true;
    case Aside::other_left:
      left_behind_ = aside;
      return false;
    case Aside::target_empty:
      return place_new(temporary_, target_, true);
    case Aside::copy_needed:
      if (!copy_new(temporary_, target_, true)) {
        put_back(aside);
        return false;
      }
      if (!system::remove(aside)) left_behind_ = aside;
      return true;
    case Aside::put_back:
      put_back(aside);
      return false;
    case Aside::restore:  // another file's, put back by a copy
      if (!copy_new(aside, target_, false)) left_behind_ = aside;
      return false;
    default:
      return false;
  }
}

// The earlier file goes back to the target's name where nothing has taken it meanwhile; where a
// file has, it goes; where it cannot go back for another reason, it stays aside and is named.
void OutputFile::put_back(const std::string& aside) {
  const system::Move back = system::rename_new(aside, target_);
  if (back == system::Move::done) return;
  if (back == system::Move::taken) {
    if (!system::remove(aside)) left_behind_ = aside;
    return;
  }
  if (back != system::Move::unsupported || !copy_new(aside, target_, false)) left_behind_ = aside;
}

OutputFile::Aside OutputFile::move_aside(std::string& aside, system::Place (&places)[3]) {
  bool exists = false;
  system::Handle made = system::no_handle;
  places[1] = system::place_of(target_);
  places[2] = system::place_of(temporary_);
  if (places[1].name.empty() || places[2].name.empty()) return Aside::failed;
  for (unsigned attempt = 0; attempt < 100 && made == system::no_handle; ++attempt) {
    system::release_place(places[0].folder);
    aside = temporary_name(target_);
    places[0] = system::place_of(aside);
    if (places[0].name.empty()) return Aside::failed;
    made = system::create_new(aside, exists);  // the last call that allocates
    if (made == system::no_handle && !exists) return Aside::failed;
  }
  if (made == system::no_handle) return Aside::failed;
  system::close(made);
  return after_aside(places[0], places[1], places[2]);
}

OutputFile::Aside OutputFile::after_aside(const system::Place& aside, const system::Place& target,
                                          const system::Place& picture) noexcept {
  if (!system::replace_at(target, aside)) {
    system::remove_at(aside);
    return system::entry_at(target).present ? Aside::failed : Aside::target_empty;
  }
  if (!same_as_earlier(system::entry_at(aside), earlier_.entry)) {
    changed_ = true;
    switch (system::rename_new_at(aside, target)) {
      case system::Move::done:
        return Aside::failed;
      case system::Move::unsupported:
        return Aside::restore;
      default:
        return Aside::other_left;
    }
  }
  switch (system::rename_new_at(picture, target)) {
    case system::Move::done:
      return system::remove_at(aside) ? Aside::placed : Aside::placed_earlier_left;
    case system::Move::unsupported:
      return Aside::copy_needed;
    case system::Move::taken:
      changed_ = true;
      [[fallthrough]];
    default:
      return Aside::put_back;
  }
}

// Moves `from` to the empty name `to`; where the file system can neither rename without replacing
// nor link, by a new file made there exclusively and a copy. `picture`: the file is this stream's.
bool OutputFile::place_new(const std::string& from, const std::string& to, bool picture) {
  switch (system::rename_new(from, to)) {
    case system::Move::done:
      return true;
    case system::Move::taken:
      if (picture) changed_ = true;
      return false;
    case system::Move::unsupported:
      return copy_new(from, to, picture);
    default:
      return false;
  }
}

bool OutputFile::copy_new(const std::string& from, const std::string& to, bool picture) {
  const system::Handle source = system::open_for_reading(from);
  if (source == system::no_handle) return false;
  const system::Place place = system::place_of(to);
  bool exists = false;
  system::Handle copy;
  UnfinishedSlot slot;
  {
    const InterruptionsHeld held;
    copy = system::create_new(to, exists);
    slot = copy == system::no_handle ? not_remembered : remember_unfinished(copy, place);
  }
  if (copy == system::no_handle || slot == not_remembered) {
    if (copy != system::no_handle)
      system::close_and_remove(copy, place.folder, place.name.c_str());
    else
      system::release_place(place.folder);
    system::close(source);
    if (exists && picture) changed_ = true;
    return false;
  }
  system::Identity made;
  const bool known = picture && system::identity(copy, made);
  if (known) written_files().insert(made);
  system::take_over(copy, system::own_attributes(source));
  bool copied = true;
  for (long got; copied && (got = system::read(source, buffer_.get(), stream_buffer_size)) != 0;) {
    copied = got > 0 && system::write_all(copy, buffer_.get(), static_cast<std::size_t>(got));
  }
  system::close(source);
  unfinished_closed(slot);
  copied = system::close(copy) && copied;
  if (!copied) {
    system::remove(to);
    if (known) written_files().erase(made);
  } else if (!system::remove(from)) {
    left_behind_ = from;
  }
  forget_unfinished(slot);
  return copied;
}

void OutputFile::abandon() {
  failed_ = true;
  discard();
}

// The temporary file is forgotten only once it is gone: until then a stop removes it.
void OutputFile::discard() {
  if (held_ != system::no_handle) system::close(held_);
  held_ = system::no_handle;
  if (handle_ != system::no_handle) {
    unfinished_closed(slot_);
    system::close(handle_);
    handle_ = system::no_handle;
  }
  if (!temporary_.empty() && !system::remove(temporary_)) left_behind_ = temporary_;
  temporary_.clear();
  forget_unfinished(slot_);
  slot_ = not_remembered;
}

}  // namespace platform
