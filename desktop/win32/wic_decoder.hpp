// The WIC decoder of captures, so that viewers built on the Windows Imaging Component open them
// and Explorer's own WIC thumbnails can take them.
#pragma once

#include <windows.h>

namespace glt_windows {

HRESULT create_decoder(REFIID interface_id, void** object);

}  // namespace glt_windows
