#include "platform/shown_name.hpp"

#include "platform/utf8.hpp"

namespace platform {
namespace {

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The marks and embeddings of bidirectional text, and the letter mark of Arabic: each changes the
// order in which the characters around it appear, or hides itself.
bool reorders_text(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// The bytes of a valid UTF-8 character that begins with `lead`.
std::size_t sequence_length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

std::string shown_characters(std::string_view name, const std::u32string& characters) {
  std::string shown;
  shown.reserve(name.size());
  std::size_t at = 0;
  for (const char32_t c : characters) {
    const std::size_t length = sequence_length(static_cast<unsigned char>(name[at]));
    if (is_control(c) || reorders_text(c)) {
      shown += '?';
    } else {
      shown.append(name.substr(at, length));
    }
    at += length;
  }
  return shown;
}

std::string shown_bytes(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char character : name) {
    shown += is_control(static_cast<unsigned char>(character)) ? '?' : character;
  }
  return shown;
}

}  // namespace

std::string shown_name(std::string_view name) {
  const std::optional<std::u32string> characters = decode_utf8(name);
  return characters ? shown_characters(name, *characters) : shown_bytes(name);
}

}  // namespace platform
