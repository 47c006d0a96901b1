// The picture as a palette PNG file.
#pragma once

#include "capture/read_capture.hpp"
#include "platform/byte_sink.hpp"
#include "platform/progress.hpp"

namespace png {

// The whole PNG file into the sink, compressed by the usual plan in one pass. False when deflate
// refused to go on.
bool write_png(const capture::Picture& picture, const capture::Colours& colours,
               platform::ByteSink& sink, platform::Progress& progress);

// The same pixels in the smallest file that the search finds, many times slower (glt2png
// --smallest). The progress shows the rows once over all the passes.
bool write_smallest_png(const capture::Picture& picture, const capture::Colours& colours,
                        platform::ByteSink& sink, platform::Progress& progress);

}  // namespace png
