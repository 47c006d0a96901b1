// File calls on POSIX systems.
#include "platform/system_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/posix/path_at.hpp"

namespace platform::system {
namespace {

int descriptor(Handle handle) {
  return static_cast<int>(handle);
}

// no_handle is -1, which the *at calls would refuse as a bad descriptor for a relative name, so it
// becomes AT_FDCWD here.
int folder_of(const Place& place) {
  return place.folder == no_handle ? AT_FDCWD : descriptor(place.folder);
}

// Each time is folded into one count of nanoseconds, so that entries compare with a plain ==: 2 s
// and 5 ns become 2000000005.
Entry entry_of(const struct stat& info) {
  return {true,
          {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
          static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

Identity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

Handle open_for_reading(const std::string& name) {
  // Looked at before it is opened, so that no device is ever opened, and opened without waiting,
  // in case a FIFO has taken the name meanwhile; what was opened is looked at once more.
  const PathAt at(name);
  struct stat info;
  if (::fstatat(at.folder(), at.name(), &info, 0) != 0 || !S_ISREG(info.st_mode)) return no_handle;
  // O_NONBLOCK lets the open of a FIFO return at once without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = ::openat(at.folder(), at.name(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return no_handle;
  // The non-blocking flag was needed for the open alone and is cleared again for the reads. A
  // failed F_GETFL gives -1, which must be caught before the mask, or F_SETFL would be handed
  // nearly every flag.
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return no_handle;
  }
  return fd;
}

bool exists(const std::string& name) {
  const PathAt at(name);
  struct stat info;
  // An error such as EACCES leaves open what is there, so the name counts as in use. A link to
  // nothing gives ENOENT and so false, although create_new() would find that name taken.
  return ::fstatat(at.folder(), at.name(), &info, 0) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

Handle create_new(const std::string& name, bool& exists) {
  const PathAt at(name);
  // O_EXCL makes the test and the creation one step and refuses even a link that leads nowhere.
  // The umask narrows 0666: with 022 the file gets 0644.
  const int fd = ::openat(at.folder(), at.name(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // errno means something only after a failure, hence the test of fd first; success and every
  // other error set `exists` to false.
  exists = fd < 0 && errno == EEXIST;
  return fd < 0 ? no_handle : fd;
}

bool is_folder(const std::string& name) {
  const PathAt at(name);
  struct stat info;
  return ::fstatat(at.folder(), at.name(), &info, 0) == 0 && S_ISDIR(info.st_mode);
}

Entry entry_at(const std::string& name) {
  const PathAt at(name);
  struct stat info;
  if (::fstatat(at.folder(), at.name(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    Entry none;
    none.present = errno != ENOENT && errno != ENOTDIR;  // something there that cannot be seen
    return none;
  }
  return entry_of(info);
}

Handle hold(const std::string& name) {
  const PathAt at(name);
  // O_PATH needs no read permission on the file and does not open a device or FIFO behind the
  // name; with O_NOFOLLOW a link itself is held. Such a descriptor cannot be read, but fstat, as
  // in entry_of(), works on it.
  const int fd = ::openat(at.folder(), at.name(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  return fd < 0 ? no_handle : fd;
}

Entry entry_of(Handle held) {
  struct stat info;
  if (::fstat(descriptor(held), &info) != 0) return {};
  return entry_of(info);
}

Earlier earlier_file(const std::string& name) {
  Earlier earlier;
  // Taken before the other attributes, so that a change made while they are gathered shows when
  // this entry is compared later.
  earlier.entry = entry_at(name);
  const PathAt at(name);
  struct stat info;
  // With nothing there, or a link, own_file stays false and take_over() leaves the new file's
  // attributes alone.
  if (::fstatat(at.folder(), at.name(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(info.st_mode)) {
    return earlier;
  }
  // The right a truncating open would ask for, of the effective user: the superuser has it for
  // every file.
  earlier.replaceable = ::faccessat(at.folder(), at.name(), W_OK, AT_EACCESS) == 0;
  earlier.own_file = true;
  // Only the permission bits are kept: 04755 becomes 0755, without the set-user-ID bit.
  earlier.mode = static_cast<unsigned>(info.st_mode) & 0777u;
  earlier.owner = info.st_uid;
  earlier.group = info.st_gid;
  return earlier;
}

// The owner first: a change of owner by anyone but the superuser may clear mode bits.
void take_over(Handle handle, const Earlier& earlier) {
  if (!earlier.own_file) return;
  const int fd = descriptor(handle);
  const auto group = static_cast<gid_t>(earlier.group);
  // Anyone but the superuser skips straight to the second call, where an owner of -1 means
  // unchanged and only the group is set. The superuser gets there too if setting both is refused.
  if (::geteuid() != 0 || ::fchown(fd, static_cast<uid_t>(earlier.owner), group) != 0) {
    if (::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
      // Refused unless the user is in that group: the picture keeps the user's own group.
    }
  }
  ::fchmod(fd, static_cast<mode_t>(earlier.mode));
}

// Fills only what take_over() reads; `replaceable` and `entry` keep their defaults. After a failed
// fstat own_file is false, which makes take_over() do nothing.
Earlier own_attributes(Handle handle) {
  Earlier own;
  struct stat info;
  if (::fstat(descriptor(handle), &info) != 0) return own;
  own.own_file = true;
  own.mode = static_cast<unsigned>(info.st_mode) & 0777u;
  own.owner = info.st_uid;
  own.group = info.st_gid;
  return own;
}

bool identity(Handle handle, Identity& out) {
  struct stat info;
  if (::fstat(descriptor(handle), &info) != 0) return false;
  out = identity_of(info);
  return true;
}

bool identity(const std::string& name, Identity& out) {
  const PathAt at(name);
  struct stat info;
  if (::fstatat(at.folder(), at.name(), &info, 0) != 0) return false;
  out = identity_of(info);
  return true;
}

std::size_t name_length(std::string_view name) {
  return name.size();  // bytes
}

std::size_t longest_name(const std::string& folder) {
  // `folder` must be empty or end with a slash: "" gives "." and "a/" gives "a/.", but "a" would
  // give "a.".
  const PathAt at(folder + ".");
  const int fd = ::openat(at.folder(), at.name(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const long limit = fd < 0 ? -1 : ::fpathconf(fd, _PC_NAME_MAX);
  if (fd >= 0) ::close(fd);
  // 255 stands in when the folder cannot be opened or fpathconf reports no limit.
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

long read(Handle handle, unsigned char* area, std::size_t count) {
  for (;;) {
    // Only a call interrupted by a signal is repeated. A short count goes back as it is, so a
    // caller that wants the whole area filled must loop.
    const ssize_t got = ::read(descriptor(handle), area, count);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

long read_at(Handle handle, std::uint64_t position, unsigned char* area, std::size_t count) {
  for (;;) {
    // pread leaves the file offset alone, so these reads do not disturb read() on the same handle;
    // on a pipe it fails.
    const ssize_t got = ::pread(descriptor(handle), area, count, static_cast<off_t>(position));
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

bool write_all(Handle handle, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    // A write may accept only part: of 10 bytes with 4 taken, `data` moves on by 4 and 6 remain. A
    // result of 0 counts as failure, since repeating it might never end.
    const ssize_t done = ::write(descriptor(handle), data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

std::int64_t size(Handle handle) {
  struct stat info;
  return ::fstat(descriptor(handle), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool close(Handle handle) {
  // Not repeated on EINTR: Linux has already freed the descriptor by then, and a second close
  // could hit a file that another thread has just opened.
  return ::close(descriptor(handle)) == 0;
}

bool replace(const std::string& from, const std::string& to) {
  const PathAt old_path(from), new_path(to);
  return ::renameat(old_path.folder(), old_path.name(), new_path.folder(), new_path.name()) == 0;
}

Move exchange(const Place& a, const Place& b) noexcept {
#ifdef RENAME_EXCHANGE
  if (::renameat2(folder_of(a), a.name.c_str(), folder_of(b), b.name.c_str(), RENAME_EXCHANGE) ==
      0) {
    return Move::done;
  }
  if (errno == ENOENT) return Move::missing;
  // EINVAL comes from a file system without the exchange, ENOSYS from a kernel without the call.
  return errno == EINVAL || errno == ENOSYS ? Move::unsupported : Move::failed;
#else
  (void)a;
  (void)b;
  return Move::unsupported;
#endif
}

// renameat2 with RENAME_NOREPLACE where the kernel and the file system have it; elsewhere a second
// link, which fails when the name is taken, and the temporary name unlinked. exFAT and FAT have
// neither (EINVAL, then EPERM).
Move rename_new_at(const Place& from, const Place& to) noexcept {
  const int old_folder = folder_of(from), new_folder = folder_of(to);
  const char *old_name = from.name.c_str(), *new_name = to.name.c_str();
#ifdef RENAME_NOREPLACE
  if (::renameat2(old_folder, old_name, new_folder, new_name, RENAME_NOREPLACE) == 0) {
    return Move::done;
  }
  if (errno == EEXIST) return Move::taken;
  // Only these two errors go on to the link below; any other is final.
  if (errno != EINVAL && errno != ENOSYS) return errno == ENOENT ? Move::missing : Move::failed;
#endif
  // Until the unlink both names lead to the file, so the new name is never without it.
  if (::linkat(old_folder, old_name, new_folder, new_name, 0) == 0) {
    ::unlinkat(old_folder, old_name, 0);
    return Move::done;
  }
  if (errno == EEXIST) return Move::taken;
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) return Move::unsupported;
  return errno == ENOENT ? Move::missing : Move::failed;
}

Move rename_new(const std::string& from, const std::string& to) {
  const Place old_place = place_of(from), new_place = place_of(to);
  // An empty name means that place_of() could not reach the folder. Both folders are released
  // below in any case, as a Place does not close its own and release_place() skips no_handle.
  const Move moved = old_place.name.empty() || new_place.name.empty()
                         ? Move::failed
                         : rename_new_at(old_place, new_place);
  release_place(old_place.folder);
  release_place(new_place.folder);
  return moved;
}

bool replace_at(const Place& from, const Place& to) noexcept {
  return ::renameat(folder_of(from), from.name.c_str(), folder_of(to), to.name.c_str()) == 0;
}

bool remove(const std::string& name) {
  const PathAt at(name);
  // A file already gone counts as removed. Without AT_REMOVEDIR a folder is refused, which gives
  // false.
  return ::unlinkat(at.folder(), at.name(), 0) == 0 || errno == ENOENT;
}

Place place_of(const std::string& path) {
  PathAt at(path);
  if (at.folder() == -1) return {};  // a folder on the way cannot be reached
  const std::string name = at.name();
  const int folder = at.release_folder();
  // The reverse of folder_of(): AT_FDCWD is no descriptor to give back, so it is stored as
  // no_handle.
  return {folder == AT_FDCWD ? no_handle : Handle{folder}, name};
}

void release_place(Handle folder) noexcept {
  if (folder != no_handle) ::close(descriptor(folder));
}

Entry entry_at(const Place& place) noexcept {
  struct stat info;
  if (::fstatat(folder_of(place), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return entry_of(info);
  }
  Entry none;
  // For an error such as EACCES the entry is present with all else zero, so it does not compare
  // equal to an absent one.
  none.present = errno != ENOENT && errno != ENOTDIR;
  return none;
}

bool remove_at(const Place& place) noexcept {
  return ::unlinkat(folder_of(place), place.name.c_str(), 0) == 0 || errno == ENOENT;
}

void close_and_remove(Handle handle, Handle folder, const char* name) noexcept {
  // The folder is released last because the unlink still resolves `name` against it.
  if (handle != no_handle) ::close(descriptor(handle));
  ::unlinkat(folder == no_handle ? AT_FDCWD : descriptor(folder), name, 0);
  release_place(folder);
}

}  // namespace platform::system
