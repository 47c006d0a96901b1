/*
 * Decodes in one pass, the lead byte fixing how many continuation bytes must follow; one bad
 * sequence rejects the whole text.
 */
#include "platform/utf8.hpp"

namespace platform {

std::optional<std::u32string> decode_utf8(std::string_view text) {
  struct Form {
    unsigned char mask, lead;
    char32_t smallest;
  };
  static constexpr Form forms[] = {{0xE0, 0xC0, 0x80}, {0xF0, 0xE0, 0x800}, {0xF8, 0xF0, 0x10000}};
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
      out += lead;
      continue;
    }
    std::size_t more = 1;
    while (more <= 3 && (lead & forms[more - 1].mask) != forms[more - 1].lead) ++more;
    // A stray continuation byte leaves `more` at 4; the length test keeps the reads below inside
    // `text`.
    if (more > 3 || text.size() - at < more) return std::nullopt;
    // For E2 82 AC, `more` is 2, the mask 0x0F, and `c` goes 2, 0x82, 0x20AC.
    char32_t c = lead & (0x3F >> more);
    for (const std::size_t end = at + more; at < end; ++at) {
      const unsigned char next = static_cast<unsigned char>(text[at]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    // C0 80 gives 0, below 0x80, so it is refused as overlong.
    if (c < forms[more - 1].smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      return std::nullopt;
    }
    out += c;
  }
  return out;
}

}  // namespace platform
