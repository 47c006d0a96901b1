// The class object that COM asks the DLL for (DllGetClassObject): it makes one kind of object.
#pragma once

#include <windows.h>

namespace glt_windows {

using Create = HRESULT (*)(REFIID interface_id, void** object);

HRESULT create_class_factory(Create create, REFIID interface_id, void** object);

}  // namespace glt_windows
