// The first bytes of a stream, as many as a capture can hold: what both handlers read.
#pragma once

#include <objidl.h>

#include <cstdint>
#include <vector>

namespace glt_windows {

// Reads from the stream's current position until it ends or `limit` bytes are in; a failed read
// gives its error.
HRESULT read_stream(IStream* stream, std::size_t limit, std::vector<std::uint8_t>& bytes);

}  // namespace glt_windows
