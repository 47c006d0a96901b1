#include "platform/file_stream.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/unfinished_files.hpp"

namespace platform {

InputFile::InputFile(const std::string& name)
    : buffer_(obtain_block(stream_buffer_size)), handle_(system::open_for_reading(name)) {
  if (handle_ == system::no_handle) {
    failed_ = true;
    return;
  }
  const std::int64_t size = system::size(handle_);
  size_ = size < 0 ? 0 : static_cast<std::uint64_t>(size);
}

InputFile::~InputFile() {
  if (handle_ != system::no_handle) system::close(handle_);
}

void InputFile::read(unsigned char* area, std::size_t count) {
  while (count > 0 && !failed_) {
    if (start_ == end_ && !refill()) break;
    const std::size_t part = std::min(count, end_ - start_);
    std::memcpy(area, buffer_.get() + start_, part);
    start_ += part;
    area += part;
    count -= part;
  }
  if (count > 0) {
    failed_ = true;
    std::memset(area, 0, count);
  }
}

bool InputFile::refill() {
  const long got = system::read(handle_, buffer_.get(), stream_buffer_size);
  start_ = 0;
  end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  return end_ > 0;
}

namespace {

// The temporary file beside the target: the target's name, '~' and six hexadecimal digits that
// no other process is likely to pick at the same moment.
std::string temporary_name(const std::string& target, unsigned attempt) {
  static unsigned counter = 0;
  const unsigned long mix = system::unique_number() ^ (++counter << 16) ^ attempt;
  static const char digits[] = "0123456789abcdef";
  std::string name = target + "~";
  for (int shift = 20; shift >= 0; shift -= 4) name += digits[(mix >> shift) & 0xF];
  return name;
}

// A new, empty temporary file beside the target; fails when the target's name is taken by a
// folder, since the rename could not replace it.
system::Handle create_beside(const std::string& target, std::string& temporary) {
  if (system::is_folder(target)) return system::no_handle;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = temporary_name(target, attempt);
    bool exists = false;
    const system::Handle handle = system::create_new(name, exists);
    if (handle != system::no_handle) {
      temporary = name;
      return handle;
    }
    if (!exists) break;
  }
  return system::no_handle;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  return system::same_file(a, b);
}

OutputFile::OutputFile(std::string target)
    : buffer_(obtain_block(stream_buffer_size)), target_(std::move(target)) {
  handle_ = create_beside(target_, temporary_);
  if (handle_ == system::no_handle) {
    failed_ = true;
    return;
  }
  remember_unfinished(handle_, temporary_);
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

std::uint64_t OutputFile::size() {
  drain();
  const std::int64_t size = failed_ ? -1 : system::size(handle_);
  if (size < 0) {
    failed_ = true;
    return 0;
  }
  return static_cast<std::uint64_t>(size);
}

void OutputFile::seek(std::uint64_t position) {
  drain();
  if (!failed_ && !system::seek(handle_, position)) failed_ = true;
}

bool OutputFile::commit() {
  drain();
  if (handle_ == system::no_handle) return false;
  forget_unfinished(handle_);
  bool done = !failed_ && system::flush_to_disk(handle_);
  done = system::close(handle_) && done;
  handle_ = system::no_handle;
  done = done && system::replace(temporary_, target_);
  failed_ = !done;
  if (done) temporary_.clear();  // it is the target now
  discard();
  return done;
}

void OutputFile::discard() {
  if (handle_ != system::no_handle) {
    forget_unfinished(handle_);
    system::close(handle_);
    handle_ = system::no_handle;
  }
  if (!temporary_.empty()) system::remove(temporary_);
  temporary_.clear();
}

}  // namespace platform
