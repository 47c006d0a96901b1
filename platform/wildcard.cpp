#include <cctype>

#include "platform/directory.hpp"

namespace platform {
namespace {

bool same_letter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Iterative match with backtracking to the last '*': linear in practice, never exponential.
bool glob(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same_letter(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (glob(pattern, name)) return true;
  const bool any_extension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
  return any_extension && name.find('.') == std::string_view::npos &&
         glob(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace platform
