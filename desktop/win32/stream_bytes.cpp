#include "desktop/win32/stream_bytes.hpp"

#include <algorithm>

namespace glt_windows {

HRESULT read_stream(IStream* stream, std::size_t limit, std::vector<std::uint8_t>& bytes) {
  bytes.assign(limit, 0);
  std::size_t held = 0;
  // A stream may give fewer bytes than asked before its end, so read until it gives none.
  while (held < limit) {
    ULONG got = 0;
    const HRESULT result = stream->Read(bytes.data() + held, ULONG(limit - held), &got);
    if (FAILED(result)) return result;
    if (got == 0) break;
    held += std::min<std::size_t>(got, limit - held);
  }
  bytes.resize(held);
  return S_OK;
}

}  // namespace glt_windows
