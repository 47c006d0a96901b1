// How far an encoder has got through a picture's rows: the programs show it on the progress line,
// the page and the tests need not.
#pragma once

namespace platform {

class Progress {
 public:
  // Row y (counted from 0, top down) is compressed.
  virtual void row_done(unsigned y) = 0;

 protected:
  ~Progress() = default;
};

// For callers that show nothing.
class NoProgress final : public Progress {
 public:
  void row_done(unsigned) override {}
};

}  // namespace platform
