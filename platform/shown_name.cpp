#include "platform/shown_name.hpp"

#include "platform/utf8.hpp"

namespace platform {
namespace {

unsigned char byte_at(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

}  // namespace

std::string shown_name(std::string_view name) {
  const bool utf8 = decode_utf8(name).has_value();
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    const unsigned char byte = byte_at(name, at);
    if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80 && byte <= 0x9F)) {
      shown += '?';
    } else if (utf8 && byte == 0xC2 && byte_at(name, at + 1) <= 0x9F) {  // U+0080..U+009F
      shown += '?';
      ++at;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

}  // namespace platform
