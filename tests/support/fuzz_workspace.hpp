// What the fuzz harnesses share: a scratch folder in memory, a quiet console, and the picture a
// well-formed capture must give, worked out by the fixture tool's own addressing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "convert/program.hpp"
#include "tools/capture_builder.hpp"

namespace fuzzing {

class Workspace {
 public:
  Workspace();
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
  std::vector<std::uint8_t> read(const std::string& name) const;  // empty when missing
  void remove(const std::string& name) const { std::remove(path(name).c_str()); }
  // Standard output and standard error go to a fresh file of the workspace until console_text()
  // reads it back.
  void capture_console() const;
  std::string console_text() const;

  // The bytes as capture F.GLT through the program's conversion: what it wrote on the console, and
  // the picture it left under `picture` (empty when none).
  struct Converted {
    std::string console;
    std::vector<std::uint8_t> picture;
  };
  Converted convert(const std::uint8_t* data, std::size_t size, const convert::Program& program,
                    const std::string& picture) const;

 private:
  std::string folder_;
  mutable int error_ = -1;  // the harness's own standard error, while the console is captured
};

// The capture the bytes hold, when the converters must turn them into a picture: signed, of a
// known version, with a whole register block, a supported layout and a width above 0. Bytes
// past the end of a short file are 0.
std::optional<fixture::CaptureImage> well_formed(const std::uint8_t* data, std::size_t size);

// Whether every line of the console text ends in LF and no CR stands but the progress text's,
// which is followed by "Compressing : ".
bool well_formed_console(const std::string& text);

// Whether the console text ends in the line of a picture that compressed and was put in place:
// "Compressing : Done.".
bool ends_in_done(const std::string& text);

// Colour indices of the whole picture, top row first.
std::vector<std::uint8_t> expected_indices(const fixture::CaptureImage& image);

}  // namespace fuzzing
