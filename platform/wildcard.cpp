#include <optional>
#include <string>

#include "platform/case_folding.hpp"
#include "platform/directory.hpp"
#include "platform/utf8.hpp"

namespace platform {
namespace {

// Bytes compare alike when equal or when they are the same ASCII letter in either case.
bool same_byte(char a, char b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return fold(a) == fold(b);
}

bool same_character(char32_t a, char32_t b) {
  return a == b || fold_case(a) == fold_case(b);
}

// Iterative match with backtracking to the last '*': linear in practice, never exponential.
template <typename Char, typename Same>
bool glob(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, Same same) {
  constexpr auto none = std::basic_string_view<Char>::npos;
  std::size_t p = 0, n = 0, star = none, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == Char('*')) {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == Char('?') || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != none) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == Char('*')) ++p;
  return p == pattern.size();
}

// The DOS rules over a plain match: a pattern ending in ".*" also matches a name without a '.',
// and one ending in '.' matches the names without a '.' by the rest of it ("shot." finds "shot").
template <typename Char, typename Same>
bool dos_match(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name, Same same) {
  if (glob(pattern, name, same)) return true;
  if (name.find(Char('.')) != std::basic_string_view<Char>::npos) return false;
  const std::size_t size = pattern.size();
  if (size >= 2 && pattern[size - 2] == Char('.') && pattern[size - 1] == Char('*')) {
    return glob(pattern.substr(0, size - 2), name, same);
  }
  return size >= 1 && pattern[size - 1] == Char('.') &&
         glob(pattern.substr(0, size - 1), name, same);
}

}  // namespace

std::vector<std::string> matching_names(const std::vector<FolderEntry>& entries,
                                        std::string_view pattern) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) {
    if (!entry.folder && wildcard_match(pattern, entry.name)) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string> matching_entries(const std::string& full_mask) {
  const std::size_t cut = name_start(full_mask);
  const std::optional<std::vector<FolderEntry>> entries = folder_entries(full_mask.substr(0, cut));
  if (!entries) return {};
  return matching_names(*entries, std::string_view(full_mask).substr(cut));
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  const std::optional<std::u32string> pattern_characters = decode_utf8(pattern);
  const std::optional<std::u32string> name_characters = decode_utf8(name);
  if (pattern_characters && name_characters) {
    return dos_match<char32_t>(*pattern_characters, *name_characters, same_character);
  }
  return dos_match<char>(pattern, name, same_byte);
}

}  // namespace platform
