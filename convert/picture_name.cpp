/*
 * Derives a picture's name from its capture's by text alone, without looking at the disk. The
 * extension is replaced or added first, its case following the capture's, and only then is the
 * folder exchanged.
 */
#include "convert/picture_name.hpp"

#include "platform/directory.hpp"

namespace convert {
namespace {

// An extension of lower-case letters, and perhaps digits or signs, but no capital: "glt".
bool all_lower_case(std::string_view extension) {
  // Without a letter there is no case to follow: "a." and "a.123" both get the upper-case
  // extension.
  bool letter = false;
  for (const char c : extension) {
    if (c >= 'A' && c <= 'Z') return false;
    letter = letter || (c >= 'a' && c <= 'z');
  }
  return letter;
}

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::string picture_name_for(const std::string& capture_name, std::string_view extension,
                             const std::string& folder) {
  const std::size_t dot = capture_name.rfind('.');
  // A dot in a folder's name does not count: "C:\A.B\CAP" becomes "C:\A.B\CAP.GIF", not
  // "C:\A.GIF".
  const bool in_own_name = dot != std::string::npos && dot >= platform::name_start(capture_name);
  std::string name = in_own_name ? capture_name.substr(0, dot + 1) : capture_name + ".";
  // in_own_name must be tested first: with no dot, dot + 1 wraps to 0 and the name "a" would be
  // taken for a lower-case extension.
  const bool lower = in_own_name && all_lower_case(std::string_view(capture_name).substr(dot + 1));
  name.append(lower ? lower_case(extension) : std::string(extension));
  return folder.empty() ? name : folder + name.substr(platform::name_start(name));
}

}  // namespace convert
