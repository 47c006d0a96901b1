// The operating system's file calls behind the streams; one implementation per system.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::system {

using Handle = std::intptr_t;
constexpr Handle no_handle = -1;

// Opens a regular file (a link followed) for reading; no_handle for anything else: a FIFO, a
// socket, a device, a folder. Never waits: a FIFO without a writer does not hold the batch.
Handle open_for_reading(const std::string& name);
// The process's standard input and output; no_handle where it has none.
Handle standard_input();
Handle standard_output();
// True when something is at `name` (a link followed), even if it cannot be opened.
bool exists(const std::string& name);
// Creates `name` as a new, empty file; no_handle when it exists already (then `exists` is set)
// or cannot be made.
Handle create_new(const std::string& name, bool& exists);
// True when `name` is a folder.
bool is_folder(const std::string& name);

// A file's identity: the same for every name that leads to it.
struct Identity {
  std::uint64_t volume = 0, index = 0;
  auto operator<=>(const Identity&) const = default;
};
// What is at a name itself, a link not followed, as far as telling whether it changed: the
// identity, the size and the time of the last change.
struct Entry {
  bool present = false;
  Identity identity;
  std::int64_t size = 0, changed = 0;  // changed: in the system's own units
  std::int64_t modified = 0;           // the last write to its bytes, which no rename changes
  bool operator==(const Entry&) const = default;
};
Entry entry_at(const std::string& name);
// A handle on what is at `name` itself (a link not followed), held so that its identity cannot
// pass to another file while it is compared: a removed file's inode number is soon given to a new
// one. no_handle where the system has no such handle (then identities are compared as they are).
Handle hold(const std::string& name);
Entry entry_of(Handle held);

// What replacing the file at `name` must respect. The name itself is looked at, not what a link
// there leads to: a link is replaced by the new file, which keeps the default mode and owner.
struct Earlier {
  bool replaceable = true;  // false: a file there that the user may not write
  bool own_file = false;    // true: a file of its own is there, with this mode, owner and group
  unsigned mode = 0;        // read, write and execute for owner, group and others
  unsigned owner = 0, group = 0;
  Entry entry;  // what was at the name, to be looked at again before it is replaced
};
Earlier earlier_file(const std::string& name);
// Gives the new file the earlier one's group where the user may set it (a member of that group),
// its owner too when the program runs as the superuser, then its permission bits. Best effort: a
// file system without owners or permission bits keeps its own.
void take_over(Handle handle, const Earlier& earlier);
// The mode, owner and group that the system gave an open file of this process, as an Earlier that
// take_over() can give back to it; own_file is false where the system keeps none to give.
Earlier own_attributes(Handle handle);

bool identity(Handle handle, Identity& out);
bool identity(const std::string& name, Identity& out);  // a link followed

// The length of a name as the system counts it against its limit, and that limit for the names
// of a folder's entries.
std::size_t name_length(std::string_view name);
std::size_t longest_name(const std::string& folder);

// A number that differs between processes and between calls, for unique file names.
unsigned long unique_number();
// Bytes read, 0 at the end of the file, -1 on error.
long read(Handle handle, unsigned char* area, std::size_t count);
// The same from `position` on, whatever the handle's position.
long read_at(Handle handle, std::uint64_t position, unsigned char* area, std::size_t count);
bool write_all(Handle handle, const unsigned char* data, std::size_t size);
std::int64_t size(Handle handle);  // -1 on error
bool close(Handle handle);
// How a move of one name to another went.
enum class Move {
  done,
  taken,        // something is at the new name: nothing was moved
  missing,      // nothing is at a name that had to hold a file
  unsupported,  // the file system cannot move this way: nothing was moved
  failed,
};
// A plain rename, which replaces whatever is at `to`: only ever called over a file of this
// process's own.
bool replace(const std::string& from, const std::string& to);
// Renames `from` to `to` only if nothing is at `to`, in one step that nothing appearing meanwhile
// can slip into (a rename that never replaces, or a second link); `unsupported` where the file
// system has neither.
Move rename_new(const std::string& from, const std::string& to);
// False when a file is still at `name` after the attempt.
bool remove(const std::string& name);
// Where a file can be removed from without allocating, however long its path: a folder's handle
// and a name in it, or no folder and the whole path. An empty name: no place (a folder on the way
// cannot be reached).
struct Place {
  Handle folder = no_handle;
  std::string name;
};
// `path`'s place: the path itself where the system takes it whole in one call; a longer path's
// folder, opened now, and its last component. The folder is given back by release_place(), or by
// close_and_remove().
Place place_of(const std::string& path);
void release_place(Handle folder) noexcept;
// What is at a place, and its removal (false when a file is still there): neither allocates, so
// that nothing can stop the process between a swap and what follows it.
Entry entry_at(const Place& place) noexcept;
bool remove_at(const Place& place) noexcept;
// replace() and rename_new() between places, allocating nothing.
bool replace_at(const Place& from, const Place& to) noexcept;
Move rename_new_at(const Place& from, const Place& to) noexcept;
// Swaps the files at two places in one step (renameat2's RENAME_EXCHANGE); `missing` when one of
// them is empty. Allocates nothing.
Move exchange(const Place& a, const Place& b) noexcept;
// Closes the handle (unless it is no_handle), removes the file `name` of `folder` and gives the
// folder back: async-signal-safe, allocates nothing.
void close_and_remove(Handle handle, Handle folder, const char* name) noexcept;

}  // namespace platform::system
