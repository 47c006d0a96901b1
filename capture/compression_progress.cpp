/*
 * Prints each percentage after the label already on the line, then returns to the start and
 * rewrites that label.
 */
#include "capture/compression_progress.hpp"

#include <cmath>
#include <cstdio>

#include "platform/console.hpp"

namespace capture {

void CompressionProgress::row_done(unsigned y) {
  char text[32];
  // With height 200, y = 199 gives 99.5, shown as 100.
  const long percent = std::lround(static_cast<double>(y) / height_ * 100.0);
  std::snprintf(text, sizeof text, "%3ld%%\rCompressing : ", percent);
  platform::console_write(text);
  if (percent != shown_) platform::console_flush();
  shown_ = percent;
}

}  // namespace capture
