// File calls on POSIX systems.
#include "platform/system_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace platform::system {
namespace {

int descriptor(Handle handle) {
  return static_cast<int>(handle);
}

}  // namespace

Handle open_for_reading(const std::string& name) {
  // Looked at before it is opened, so that no device is ever opened, and opened without waiting,
  // in case a FIFO has taken the name meanwhile; what was opened is looked at once more.
  struct stat info;
  if (::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return no_handle;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return no_handle;
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return no_handle;
  }
  return fd;
}

bool exists(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

Handle create_new(const std::string& name, bool& exists) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  exists = fd < 0 && errno == EEXIST;
  return fd < 0 ? no_handle : fd;
}

bool is_folder(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Earlier earlier_file(const std::string& name) {
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return {};
  // The right a truncating open would ask for, of the effective user: the superuser has it for
  // every file.
  const bool writable = ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0;
  return {writable, true, static_cast<unsigned>(info.st_mode) & 0777u};
}

void set_mode(Handle handle, unsigned mode) {
  ::fchmod(descriptor(handle), static_cast<mode_t>(mode));
}

bool identity(Handle handle, Identity& out) {
  struct stat info;
  if (::fstat(descriptor(handle), &info) != 0) return false;
  out = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

bool identity(const std::string& name, Identity& out) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return false;
  out = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

std::size_t name_length(std::string_view name) {
  return name.size();  // bytes
}

std::size_t longest_name(const std::string& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

unsigned long unique_number() {
  return static_cast<unsigned long>(::getpid()) * 2654435761UL ^
         static_cast<unsigned long>(std::time(nullptr));
}

long read(Handle handle, unsigned char* area, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(descriptor(handle), area, count);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

long read_at(Handle handle, std::uint64_t position, unsigned char* area, std::size_t count) {
  for (;;) {
    const ssize_t got = ::pread(descriptor(handle), area, count, static_cast<off_t>(position));
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

bool write_all(Handle handle, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(descriptor(handle), data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

bool seek(Handle handle, std::uint64_t position) {
  return ::lseek(descriptor(handle), static_cast<off_t>(position), SEEK_SET) >= 0;
}

std::int64_t size(Handle handle) {
  struct stat info;
  return ::fstat(descriptor(handle), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool close(Handle handle) {
  return ::close(descriptor(handle)) == 0;
}

bool replace(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void remove(const std::string& name) {
  ::unlink(name.c_str());
}

void close_and_remove(Handle handle, const char* path) noexcept {
  ::close(descriptor(handle));
  ::unlink(path);
}

}  // namespace platform::system
