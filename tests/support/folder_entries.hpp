// The entries of a test folder as the odd-file tests make and compare them: every kind of entry,
// and a snapshot of what each holds, so that a test can tell that a run left an entry as it was.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "tests/support/temp_folder.hpp"

namespace testing_support {

// A UTF-8 name as a path on this system.
inline std::filesystem::path native_path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Each entry of the folder with what it is: a file's bytes, a link's target, or its kind.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshot(const TempFolder& folder) {
  Snapshot entries;
  for (const std::string& name : folder.names()) {
    const std::filesystem::path path = native_path(folder / name);
    const std::filesystem::file_status status = std::filesystem::symlink_status(path);
    std::string& what = entries[name];
    if (std::filesystem::is_symlink(status)) {
      what = "link to " + std::filesystem::read_symlink(path).string();
    } else if (std::filesystem::is_regular_file(status)) {
      const std::vector<std::uint8_t> bytes = folder.read(name);
      what = "file " + std::string(bytes.begin(), bytes.end());
    } else {
      what = "kind " + std::to_string(static_cast<int>(status.type()));
    }
  }
  return entries;
}

#ifndef _WIN32
// Entries that are not regular files. Each throws when this machine does not let it be made.
inline void make_fifo(const std::string& path) {
  if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
}

inline void make_socket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  path.copy(address.sun_path, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);  // the socket's entry stays, with nothing listening
  if (!bound) throw std::runtime_error("bind failed");
}

inline void make_device(const std::string& path, bool block, unsigned major, unsigned minor) {
  const mode_t kind = block ? S_IFBLK : S_IFCHR;
  if (::mknod(path.c_str(), kind | 0644, makedev(major, minor)) != 0) {
    throw std::runtime_error("device nodes cannot be made here (mknod refused)");
  }
}
#endif

}  // namespace testing_support
