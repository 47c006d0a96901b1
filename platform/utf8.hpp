// UTF-8 as the platform reads names: the one rule by which a name is valid UTF-8 or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The characters of `text` when it is valid UTF-8: shortest forms only, no surrogate halves,
// nothing above U+10FFFF; nothing otherwise.
std::optional<std::u32string> decode_utf8(std::string_view text);

}  // namespace platform
