// Files as the converters use them.
//
// Reading: a file is read once, whole, up to the size the caller asks, in pieces of 64000 bytes
// straight into place. Only regular files open. What the file does not hold reads as zeros; a file
// that was already that short when it was opened is simply short; one whose read failed, or that
// ended before the size it had when opened (it shrank while read), is broken as well, and what
// the reads delivered before the break is known, so that a caller can tell which sections of it
// were whole.
//
// Writing: bytes go to a new temporary file beside the target and reach the target's name only
// through commit(), after every byte has been written. Any failure sets the status, later writes
// are ignored, and the temporary file is removed: an earlier file of the target's name is never
// touched by a failed conversion. The new file takes the permission bits of the file at the
// target's name when it is put in place, that file's group where the user may set it and its
// owner when the superuser runs the program; where the name is empty by then, or holds a link, it
// keeps the user's own (the umask applied). An earlier file that the user may not write is not
// replaced (the stream fails at once), nor is a folder. A link at the target's name is replaced by
// the new file. A file put at the target's name while the stream was written, or changed there
// meanwhile, is never replaced: the earlier file is swapped out in one step and looked at, and
// swapped back if it is not the one there when the stream was made; where the file system cannot
// swap, it is moved aside and looked at, and the picture takes the name only if nothing is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/byte_sink.hpp"
#include "platform/memory.hpp"
#include "platform/system_file.hpp"
#include "platform/unfinished_files.hpp"

namespace platform {

constexpr std::size_t stream_buffer_size = 64000;

// The first bytes of a file, as read_file() gives them.
struct FileBytes {
  bool opened = false;
  std::uint64_t size = 0;  // when it was opened
  std::size_t held = 0;    // what the reads delivered, at most the size asked for
  bool broken = false;     // a read failed, or the file ended before `size`
  Block bytes;             // `asked` of them, zeros past `held`
  std::size_t asked = 0;

  // Whether the bytes before `end` are not all what the file holds: a read broke before them.
  bool broken_before(std::size_t end) const { return broken && held < end; }
};

// The first `size` bytes of the regular file `name`; a block that cannot be had stops the process.
FileBytes read_file(const std::string& name, std::size_t size);

class OutputFile final : public ByteSink {
 public:
  explicit OutputFile(std::string target);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool failed() const { return failed_; }
  const std::string& target() const { return target_; }
  void write(const unsigned char* data, std::size_t size) override;
  void put(unsigned char byte) {
    if (fill_ == stream_buffer_size) drain();
    buffer_[fill_++] = byte;
  }
  // Puts the finished file in place under the target's name; false if any step failed, in which
  // case nothing of this stream is left on disk.
  bool commit();
  // True when commit() found at the target's name another file than the one there when the
  // stream was made, or one where there was none; it then left that file as it is.
  bool target_changed() const { return changed_; }
  // True when the target's folder treats names without regard to case and a picture of this
  // process was put in place under a name equal to the target's, case-folded: the system's
  // identities cannot be trusted to tell there (exFAT through FUSE gives each spelling its own).
  bool made_earlier_in_run() const;
  // Gives the picture up: the stream fails and its temporary file is removed.
  void abandon();
  // A temporary file of this stream that could not be removed (its folder became unwritable, say);
  // empty when none is left.
  const std::string& left_behind() const { return left_behind_; }

 private:
  void drain();
  void take_attributes();
  enum class Swapped { kept, earlier_left, swapped_back, other_left };
  bool put_in_place();
  Swapped after_exchange(const system::Place& from, const system::Place& to) noexcept;
  enum class Aside {
    placed,
    placed_earlier_left,
    other_left,
    target_empty,
    copy_needed,
    put_back,
    restore,
    failed
  };
  bool replace_aside();
  void put_back(const std::string& aside);
  Aside move_aside(std::string& aside, system::Place (&places)[3]);
  Aside after_aside(const system::Place& aside, const system::Place& target,
                    const system::Place& picture) noexcept;
  bool place_new(const std::string& from, const std::string& to, bool picture);
  bool copy_new(const std::string& from, const std::string& to, bool picture);
  void discard();

  Block buffer_;
  std::string target_, temporary_;
  system::Handle handle_ = system::no_handle;
  system::Handle held_ = system::no_handle;  // what was at the target's name, held
  UnfinishedSlot slot_ = not_remembered;
  system::Earlier earlier_, fresh_;  // fresh_: what the system gave the new file
  std::optional<system::Identity> identity_;
  std::string left_behind_;
  std::size_t fill_ = 0;
  bool failed_ = false, changed_ = false, case_insensitive_ = false;
};

// Runs `prepare` once, just before the next OutputFile makes its temporary file: the batch makes
// a picture's mirrored folders there, so that no folder is made for a capture that is refused.
// An empty function cancels it.
void before_next_picture(std::function<void()> prepare);

// True when both names lead to one existing file (a link, another spelling of the same name).
bool same_file(const std::string& a, const std::string& b);

// True when the file at `name` (a link followed) is one that an OutputFile of this process has put
// in place, by identity, not by name.
bool written_by_this_process(const std::string& name);

// The first bytes of whatever lies at `name` (a link followed), read on a handle of its own, so
// that no stream open on the same file is disturbed.
struct FileStart {
  enum class Found { nothing, file, unreadable } found = Found::nothing;
  std::string bytes;  // of a file: up to the count asked for, fewer if it is shorter
};
FileStart read_start(const std::string& name, std::size_t count);

}  // namespace platform
