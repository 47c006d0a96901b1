// The picture as an uncompressed 8-bit Windows bitmap.
#pragma once

#include "capture/read_capture.hpp"
#include "platform/byte_sink.hpp"
#include "platform/progress.hpp"

namespace bmp {

// The whole bitmap into the sink, bottom row first, each row counted by `progress` once written.
// Always true.
bool write_bmp(const capture::Picture& picture, const capture::Colours& colours,
               platform::ByteSink& sink, platform::Progress& progress);

}  // namespace bmp
