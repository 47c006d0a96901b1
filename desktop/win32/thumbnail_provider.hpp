// Explorer's thumbnail handler for captures: the shell hands it the file as a stream
// (IInitializeWithStream) and asks for a bitmap no larger than a size (IThumbnailProvider).
#pragma once

#include <windows.h>

namespace glt_windows {

// A new handler answering `interface_id`, or an error and nullptr.
HRESULT create_thumbnail_provider(REFIID interface_id, void** object);

}  // namespace glt_windows
