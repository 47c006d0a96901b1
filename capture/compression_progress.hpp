// The progress line of a conversion that compresses its picture row by row.
#pragma once

namespace capture {

// After row y of H (counted from 0): the share of rows done, y / H x 100 rounded half up and
// right-aligned in 3 characters, then "%", a carriage return and the label, so the line reads
// "Compressing : " and the latest percentage; the closing "Done." or "Failed." covers it. The
// console is flushed only when the number changes, so a tall picture does not cost a system call
// per row.
class CompressionProgress {
 public:
  explicit CompressionProgress(unsigned height) : height_(height) {}
  void row_done(unsigned y);

 private:
  unsigned height_;
  long shown_ = -1;
};

}  // namespace capture
