#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zem::testing {

// A readable name for the `index`-th case of a parameterised test, so that `ctest -R` and a
// failure name the case: the index, then each describing text, a byte above 127 as "x" and its
// hex digits, every run of other bytes a test name may not hold (anything but ASCII letters and
// digits) as one "_", an empty text as "empty" and one of blanks only as "blank".
inline std::string CaseName(size_t index, std::initializer_list<std::string_view> parts) {
  static const char kHex[] = "0123456789abcdef";
  std::string name = std::to_string(index);
  for (std::string_view part : parts) {
    if (part.find_first_not_of(' ') == std::string_view::npos) {
      name += part.empty() ? "_empty" : "_blank";
      continue;
    }
    name += '_';
    for (unsigned char c : part) {
      const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      if (plain) {
        name += static_cast<char>(c);
      } else if (c > 127) {
        name += {'x', kHex[c >> 4], kHex[c & 15]};
      } else if (name.back() != '_') {
        name += '_';
      }
    }
  }
  while (name.back() == '_') name.pop_back();
  return name;
}

}  // namespace zem::testing
