/*
 * Reads the [Tramesa] section of a run's parameter file into ordered key and value pairs, with
 * keys in lower case and values converted to code page 850. Value returns the first pair for a
 * key. ParseLockWaitSeconds checks the lock-wait setting separately.
 */
#include "format/run_file.h"

#include <algorithm>

#include "format/text_utils.h"
#include "platform/cp850.h"

namespace zem {
namespace {

// 86400 is the number of seconds in a day.
constexpr int64_t kMaxLockWaitSeconds = 86400;

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

RunFile::RunFile(std::string_view bytes) {
  bool in_section = false;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = BlanksTrimmed(line);
    if (!trimmed.empty() && trimmed[0] == '[') {
      // When there is no ']', find returns npos and the name runs to the end of the line.
      const std::string_view name = trimmed.substr(1, trimmed.find(']') - 1);
      // Each header line opens or closes the section, so a later [Tramesa] header reopens it.
      in_section = Lower(BlanksTrimmed(name)) == "tramesa";
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_section || equals == std::string_view::npos) continue;
    std::string_view value = line.substr(equals + 1);
    // The value is not trimmed, so in `Key= "x"` the leading blank keeps the quotes in place.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // Duplicate keys are all kept; Value returns the first.
    values_.emplace_back(Lower(BlanksTrimmed(line.substr(0, equals))),
                         platform::Utf8ToCp850(value));
  }
}

std::string RunFile::Value(std::string_view key) const {
  const std::string wanted = Lower(key);
  for (const auto& [name, value] : values_) {
    if (name == wanted) return value;
  }
  return {};
}

bool ParseLockWaitSeconds(std::string_view text, int64_t* seconds) {
  const std::string_view digits = BlanksTrimmed(text);
  // Allowing at most five digits keeps the loop below from overflowing before the one-day check.
  // Signs, decimal points and inner blanks are all refused.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  if (value > kMaxLockWaitSeconds) return false;
  *seconds = value;
  return true;
}

}  // namespace zem
