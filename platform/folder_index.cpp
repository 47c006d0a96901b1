#include "platform/folder_index.hpp"

#include <algorithm>
#include <optional>

#include "platform/case_folding.hpp"
#include "platform/utf8.hpp"

namespace platform {
namespace {

// The name's bytes, ASCII letters in lower case: the key of a byte-by-byte match.
std::string byte_key(std::string_view name) {
  std::string key("b");
  for (const char c : name) key += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

// Its characters, folded: the key of a match between two valid UTF-8 names.
std::optional<std::string> character_key(std::string_view name) {
  const std::optional<std::u32string> characters = decode_utf8(name);
  if (!characters) return std::nullopt;
  std::string key("u");
  for (const char32_t c : *characters) {
    const char32_t folded = fold_case(c);
    key.append(reinterpret_cast<const char*>(&folded), sizeof folded);
  }
  return key;
}

}  // namespace

bool has_wildcard(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

void FolderIndex::make_index() const {
  by_key_.reserve(entries_.size() * 2);
  for (std::size_t at = 0; at < entries_.size(); ++at) {
    if (entries_[at].folder) continue;
    by_key_.emplace(byte_key(entries_[at].name), at);
    if (std::optional<std::string> key = character_key(entries_[at].name)) {
      by_key_.emplace(std::move(*key), at);
    }
  }
  indexed_ = true;
}

// Every entry whose key is one that the pattern could match by, then wildcard_match's own word
// on each: a name ending in '.' also stands for the name without it ("shot." finds "shot").
std::vector<std::string> FolderIndex::matching(std::string_view pattern) const {
  if (has_wildcard(pattern)) return matching_names(entries_, pattern);
  if (!indexed_) make_index();
  std::vector<std::string_view> forms{pattern};
  if (!pattern.empty() && pattern.back() == '.')
    forms.push_back(pattern.substr(0, pattern.size() - 1));
  std::vector<std::size_t> found;
  for (const std::string_view form : forms) {
    std::vector<std::string> keys{byte_key(form)};
    if (std::optional<std::string> key = character_key(form)) keys.push_back(std::move(*key));
    for (const std::string& key : keys) {
      const auto [first, last] = by_key_.equal_range(key);
      for (auto it = first; it != last; ++it) found.push_back(it->second);
    }
  }
  std::sort(found.begin(), found.end());  // the entries' own order
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<std::string> names;
  for (const std::size_t at : found) {
    if (wildcard_match(pattern, entries_[at].name)) names.push_back(entries_[at].name);
  }
  return names;
}

}  // namespace platform
