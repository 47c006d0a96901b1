// The name of a capture's picture.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// "C:\CAPS\A.GLT" gives "C:\CAPS\A.GIF": the cut is made at the last '.' of the file's own
// name; a name without one gets "." and the extension appended. With a `folder` (ending in a
// separator) the picture's own name goes there instead: "D:\OUT\A.GIF".
std::string picture_name_for(const std::string& capture_name, std::string_view extension,
                             const std::string& folder = {});

}  // namespace convert
