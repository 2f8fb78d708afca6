#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zem {

// The parameter file of an unattended run: section [Tramesa] of a small file in the suite's
// configuration syntax. The bytes are UTF-8, lines end in LF or CR LF; section and key names
// are matched in any case, blanks around them ignored; a value in double quotes loses them.
// Lines outside the section, and lines without "=", are ignored.
class RunFile {
 public:
  explicit RunFile(std::string_view bytes);

  // The value of `key` in code page 850 (the first one the file gives); empty when missing.
  std::string Value(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, std::string>> values_;  // lower-case key, value
};

// How long an unattended run waits for a locked data file (EsperaBloqueig): whole seconds
// from 0 to a day, blanks around them allowed; false for anything else.
bool ParseLockWaitSeconds(std::string_view text, int64_t* seconds);

}  // namespace zem
