// File calls over the files the page holds in memory. A handle is an index into the table of
// open files; each remembers its file by name and its own position. Memory files have no
// permission bits, no links and no limit on the length of a name; each has a number of its own,
// its identity, which it keeps when it is renamed.
#include "platform/system_file.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "platform/wasm/memory_files.hpp"

namespace platform {
namespace {

struct MemoryFile {
  std::vector<unsigned char> bytes;
  std::uint64_t number = 0;  // never given to another file in this instance
};
std::map<std::string, MemoryFile, std::less<>> files;
std::uint64_t files_made = 0;

MemoryFile& new_file(const std::string& name) {
  MemoryFile& file = files[name];
  file = {{}, ++files_made};
  return file;
}

struct OpenFile {
  bool in_use = false;
  std::string name;
  std::uint64_t position = 0;
};
std::vector<OpenFile> open_files;

system::Handle open(const std::string& name) {
  auto slot = std::find_if(open_files.begin(), open_files.end(),
                           [](const OpenFile& file) { return !file.in_use; });
  if (slot == open_files.end()) slot = open_files.insert(slot, OpenFile{});
  *slot = {true, name, 0};
  return slot - open_files.begin();
}

OpenFile* opened(system::Handle handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= open_files.size()) return nullptr;
  OpenFile& file = open_files[static_cast<std::size_t>(handle)];
  return file.in_use ? &file : nullptr;
}

MemoryFile* file_of(system::Handle handle) {
  const OpenFile* file = opened(handle);
  if (file == nullptr) return nullptr;
  const auto found = files.find(file->name);
  return found == files.end() ? nullptr : &found->second;
}

std::vector<unsigned char>* bytes_of(system::Handle handle) {
  MemoryFile* file = file_of(handle);
  return file == nullptr ? nullptr : &file->bytes;
}

system::Identity identity_of(const MemoryFile& file) {
  return {0, file.number};
}

}  // namespace

namespace memory_files {

unsigned char* make(const std::string& name, std::size_t size) {
  std::vector<unsigned char>& bytes = new_file(name).bytes;
  bytes.assign(size, 0);
  return bytes.data();
}

const std::vector<unsigned char>* find(const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? nullptr : &found->second.bytes;
}

void keep_only(const std::string& name) {
  std::erase_if(files, [&](const auto& file) { return file.first != name; });
}

void clear() {
  files.clear();
}

std::vector<std::string> names() {
  std::vector<std::string> all;
  for (const auto& file : files) all.push_back(file.first);
  return all;
}

}  // namespace memory_files

namespace system {

Handle open_for_reading(const std::string& name) {
  return files.count(name) != 0 ? open(name) : no_handle;
}

bool exists(const std::string& name) {
  return files.count(name) != 0;
}

Handle create_new(const std::string& name, bool& exists) {
  exists = files.count(name) != 0;
  if (exists) return no_handle;
  new_file(name);
  return open(name);
}

bool is_folder(const std::string&) {
  return false;  // there are no folders
}

Entry entry_at(const std::string& name) {
  const auto found = files.find(name);
  Entry entry;
  if (found == files.end()) return entry;
  entry.present = true;
  entry.identity = identity_of(found->second);
  entry.size = static_cast<std::int64_t>(found->second.bytes.size());
  return entry;
}

// Every memory file may be replaced, and none has an owner or permission bits to pass on.
Handle hold(const std::string&) {
  return no_handle;
}

Entry entry_of(Handle) {
  return {};
}

Earlier earlier_file(const std::string& name) {
  Earlier earlier;
  earlier.entry = entry_at(name);
  return earlier;
}

void take_over(Handle, const Earlier&) {}

Earlier own_attributes(Handle) {
  return {};
}

bool identity(Handle handle, Identity& out) {
  const MemoryFile* file = file_of(handle);
  if (file == nullptr) return false;
  out = identity_of(*file);
  return true;
}

bool identity(const std::string& name, Identity& out) {
  const auto found = files.find(name);
  if (found == files.end()) return false;
  out = identity_of(found->second);
  return true;
}

std::size_t name_length(std::string_view name) {
  return name.size();
}

std::size_t longest_name(const std::string&) {
  return std::numeric_limits<std::size_t>::max();
}

long read_at(Handle handle, std::uint64_t position, unsigned char* area, std::size_t count) {
  const std::vector<unsigned char>* bytes = bytes_of(handle);
  if (bytes == nullptr) return -1;
  if (position >= bytes->size()) return 0;
  const std::size_t part = std::min<std::uint64_t>(count, bytes->size() - position);
  std::memcpy(area, bytes->data() + position, part);
  return static_cast<long>(part);
}

long read(Handle handle, unsigned char* area, std::size_t count) {
  OpenFile* file = opened(handle);
  if (file == nullptr) return -1;
  const long got = read_at(handle, file->position, area, count);
  if (got > 0) file->position += static_cast<std::uint64_t>(got);
  return got;
}

// Writing past the end first fills the gap with zeros, as a file on disk reads after a seek.
bool write_all(Handle handle, const unsigned char* data, std::size_t size) {
  OpenFile* file = opened(handle);
  std::vector<unsigned char>* bytes = bytes_of(handle);
  if (bytes == nullptr) return false;
  const std::uint64_t end = file->position + size;
  if (end > bytes->size()) bytes->resize(end);
  std::memcpy(bytes->data() + file->position, data, size);
  file->position = end;
  return true;
}

bool seek(Handle handle, std::uint64_t position) {
  OpenFile* file = opened(handle);
  if (file == nullptr) return false;
  file->position = position;
  return true;
}

std::int64_t size(Handle handle) {
  const std::vector<unsigned char>* bytes = bytes_of(handle);
  return bytes == nullptr ? -1 : static_cast<std::int64_t>(bytes->size());
}

bool close(Handle handle) {
  OpenFile* file = opened(handle);
  if (file == nullptr) return false;
  file->in_use = false;
  return true;
}

bool replace(const std::string& from, const std::string& to) {
  const auto found = files.find(from);
  if (found == files.end()) return false;
  files[to] = std::move(found->second);  // a new entry leaves `found` valid
  files.erase(found);
  return true;
}

Move exchange(const Place& a, const Place& b) noexcept {
  const auto first = files.find(a.name), second = files.find(b.name);
  if (first == files.end() || second == files.end()) return Move::missing;
  std::swap(first->second, second->second);
  return Move::done;
}

Move rename_new(const std::string& from, const std::string& to) {
  if (files.count(to) != 0) return Move::taken;
  return replace(from, to) ? Move::done : Move::missing;
}

bool remove(const std::string& name) {
  files.erase(name);
  return true;
}

// Names in memory have no folders to open.
Place place_of(const std::string& path) {
  return {no_handle, path};
}

void release_place(Handle) noexcept {}

Entry entry_at(const Place& place) noexcept {
  return entry_at(place.name);
}

bool remove_at(const Place& place) noexcept {
  return remove(place.name);
}

bool replace_at(const Place& from, const Place& to) noexcept {
  return replace(from.name, to.name);
}

Move rename_new_at(const Place& from, const Place& to) noexcept {
  return rename_new(from.name, to.name);
}

void close_and_remove(Handle handle, Handle, const char* path) noexcept {
  if (handle != no_handle) close(handle);
  const auto found = files.find(std::string_view(path));  // looked up without a copy of the name
  if (found != files.end()) files.erase(found);
}

}  // namespace system
}  // namespace platform
