// The registry entries of the DLL's two classes: the thumbnail handler, found through the
// `.glt` extension, and the WIC decoder, found through the decoders' category by its pattern.
// Under `classes`, HKLM\Software\Classes or HKCU\Software\Classes. Values another program set on
// `.glt` are left as they are and never deleted: the DLL keeps a list of the values it created
// there, and removes only those, and only while they still hold what it wrote. Both are
// idempotent.
#pragma once

#include <windows.h>

#include <string>

namespace glt_windows {

HRESULT register_classes(HKEY classes, const std::wstring& module_path);
HRESULT unregister_classes(HKEY classes);

}  // namespace glt_windows
