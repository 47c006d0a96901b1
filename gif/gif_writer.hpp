// The picture as a GIF87a file.
#pragma once

#include "capture/read_capture.hpp"
#include "platform/byte_sink.hpp"
#include "platform/progress.hpp"

namespace gif {

// The whole GIF file into the sink, each row counted by `progress` once compressed. Always true:
// a GIF cannot fail on the way.
bool write_gif(const capture::Picture& picture, const capture::Colours& colours,
               platform::ByteSink& sink, platform::Progress& progress);

}  // namespace gif
