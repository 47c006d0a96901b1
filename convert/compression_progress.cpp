#include "convert/compression_progress.hpp"

#include <cstdio>

#include "convert/messages.hpp"
#include "platform/console.hpp"

namespace convert {
namespace {

// y / height x 100 in doubles, rounded half away from zero as std::lround rounds it, but without
// the maths library, which the programs need for nothing else (the share is never negative: its
// whole part, plus one when the fraction is a half or more).
long percent_of(unsigned y, unsigned height) {
  const double share = static_cast<double>(y) / height * 100.0;
  const auto whole = static_cast<long>(share);
  return share - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

}  // namespace

void CompressionProgress::row_done(unsigned y) {
  if (quiet_) {
    if (y == 0) platform::console_write(compressing);
    return;
  }
  const long percent = percent_of(y, height_);
  if (percent != shown_) {
    const int length = std::snprintf(text_, sizeof text_, "%3ld%%\r%.*s", percent,
                                     static_cast<int>(compressing.size()), compressing.data());
    text_length_ = static_cast<std::size_t>(length);
  }
  platform::console_write({text_, text_length_});
  if (percent != shown_) platform::console_show();
  shown_ = percent;
}

}  // namespace convert
