// The progress line of a conversion that compresses its picture row by row.
#pragma once

#include <cstddef>

#include "platform/progress.hpp"

namespace convert {

// After row y of H (counted from 0): the share of rows done, y / H x 100 rounded half up and
// right-aligned in 3 characters, then "%", a carriage return and the label, so the line reads
// "Compressing : " and the latest percentage; the closing "Done." or "Failed." covers it. The
// text is made anew, and shown, only when the number changes, so a tall picture costs neither a
// system call nor a format per row. A quiet progress line shows its label alone, once, so that a
// log holds "Compressing : Done." and no percentages.
class CompressionProgress final : public platform::Progress {
 public:
  CompressionProgress(unsigned height, bool quiet) : height_(height), quiet_(quiet) {}
  void row_done(unsigned y) override;

 private:
  unsigned height_;
  bool quiet_;
  long shown_ = -1;
  char text_[32] = {};
  std::size_t text_length_ = 0;
};

}  // namespace convert
