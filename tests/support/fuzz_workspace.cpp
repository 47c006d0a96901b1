/*
 * Runs a conversion on fuzz input inside a scratch folder and supplies the checks for judging the
 * outcome. The input goes to a file, the console is redirected to another, and after the
 * conversion both the console text and the picture are read back. Separately, the same bytes can
 * be parsed into a capture image, whose pixels give the indices a correct picture must show.
 */
#include "tests/support/fuzz_workspace.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "convert/convert_file.hpp"

namespace fuzzing {

// A fresh folder in memory where /dev/shm takes one (the harnesses write a file per input), else
// in the temporary folder: a build chroot may have a /dev/shm that only root can write.
Workspace::Workspace() {
  std::error_code no_temp;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(no_temp);
  for (const std::string& base : {std::string("/dev/shm"), no_temp ? "/tmp" : temp.string()}) {
    // mkdtemp overwrites the X's in place, so each base gets a fresh pattern, and on success the
    // pattern is the folder's name.
    std::string pattern = base + "/glt-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      folder_ = pattern;
      return;
    }
  }
  std::fprintf(stderr, "no folder for the fuzz workspace in /dev/shm or %s\n", temp.c_str());
  std::abort();
}

void Workspace::write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
  std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::vector<std::uint8_t> Workspace::read(const std::string& name) const {
  std::ifstream file(path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Standard error shares the file, and its offset, with standard output, so that the lines of both
// streams are kept in the order written.
void Workspace::capture_console() const {
  // Reopening truncates the file, so each capture starts empty.
  if (std::freopen(path("console").c_str(), "wb", stdout) == nullptr) std::abort();
  std::fflush(stderr);
  // Saved only once: a second capture before console_text() would otherwise save the console file
  // as the harness's own standard error.
  if (error_ < 0) error_ = ::dup(2);
  if (error_ < 0 || ::dup2(::fileno(stdout), 2) < 0) std::abort();
}

std::string Workspace::console_text() const {
  // Buffered output must reach the file before it is read. Only standard error is put back;
  // standard output stays on the file. Without an earlier capture_console(), error_ is -1 and dup2
  // fails, which aborts.
  std::fflush(stdout);
  if (::dup2(error_, 2) < 0) std::abort();
  const std::vector<std::uint8_t> bytes = read("console");
  return std::string(bytes.begin(), bytes.end());
}

Workspace::Converted Workspace::convert(const std::uint8_t* data, std::size_t size,
                                        const convert::Program& program,
                                        const std::string& picture) const {
  write("F.GLT", data, size);
  // Without this, a run that writes no picture would return the one left by an earlier input.
  remove(picture);
  capture_console();
  convert::convert_file(program, {path("F.GLT"), path(picture), program.encoder});
  Converted out;
  out.console = console_text();
  out.picture = read(picture);
  return out;
}

bool well_formed_console(const std::string& text) {
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos; ++at) {
    if (text.compare(at, 15, "\rCompressing : ") != 0) return false;
  }
  return true;
}

bool ends_in_done(const std::string& text) {
  const std::string done = "Compressing : Done.\n";
  // The size test comes first because the unsigned subtraction would wrap on a shorter text.
  return text.size() >= done.size() &&
         text.compare(text.size() - done.size(), done.size(), done) == 0;
}

std::optional<fixture::CaptureImage> well_formed(const std::uint8_t* data, std::size_t size) {
  // 4 leading bytes and 61 registers; this test also makes the fixed indexes below valid.
  if (size < 4 + 61 || data[0] != 'Q' || data[1] != 'Z') return std::nullopt;
  // Low byte first: 00 01 is 256 and passes, 01 01 is 257 and does not.
  if (data[2] + 256u * data[3] > 256u) return std::nullopt;
  const std::uint8_t mode = data[4 + 30], offset = data[4 + 20];
  if ((mode & 0x0C) == 0x08 || offset == 0) return std::nullopt;
  fixture::CaptureImage image(mode, offset);
  // A capture cut short keeps every byte it holds; the rest reads as 0.
  auto section = [&](std::size_t start, std::size_t length, std::uint8_t* out) {
    // A 100-byte file gives 35 colour bytes from offset 65 and no plane bytes; the guard keeps
    // size - start from wrapping.
    if (size > start) std::copy(data + start, data + start + std::min(length, size - start), out);
  };
  section(65, image.colours.size(), image.colours.data());
  section(833, image.planes.size(), image.planes.data());
  return image;
}

std::vector<std::uint8_t> expected_indices(const fixture::CaptureImage& image) {
  std::vector<std::uint8_t> indices;
  indices.reserve(std::size_t{image.width()} * image.height());
  for (unsigned y = 0; y < image.height(); ++y) {
    for (unsigned x = 0; x < image.width(); ++x) indices.push_back(image.pixel(x, y));
  }
  return indices;
}

}  // namespace fuzzing
