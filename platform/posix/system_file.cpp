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
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return no_handle;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // a folder opens but cannot be read
    ::close(fd);
    return no_handle;
  }
  return fd;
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

bool flush_to_disk(Handle handle) {
  return ::fsync(descriptor(handle)) == 0;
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

bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform::system
