// The name of a capture's picture.
#pragma once

#include <string>
#include <string_view>

namespace convert {

// "C:\CAPS\A.GLT" gives "C:\CAPS\A.GIF": the cut is made at the last '.' of the file's own
// name; a name without one gets "." and the extension appended. The picture's extension keeps
// the capture's case: "a.glt" gives "a.gif"; every other capture ("A.GLT", "a.Glt", "a") gets
// the upper-case one. With a `folder` (ending in a separator) the picture's own name goes there
// instead: "D:\OUT\A.GIF".
std::string picture_name_for(const std::string& capture_name, std::string_view extension,
                             const std::string& folder = {});

}  // namespace convert
