#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zem::vakdata {

// The sequential unload form of the earlier record manager: every record is its length in
// decimal ASCII digits, a comma, exactly that many bytes (any byte, CR and LF included), then
// CR LF. A Ctrl-Z (byte 26) where a record would start, or the end of the text, ends it.

// A fault in an unload text: which record (from 1), at which byte offset (from 0), and why.
struct UnloadFault {
  size_t Record = 0;
  size_t Offset = 0;
  std::string Reason;
  std::string Text() const;  // "record 3, byte offset 120: ..."
};

// Reads every record of `text`; each must be `record_length` bytes long. On a fault, false
// with the first fault in `fault` (and `records` holding what came before it).
bool ParseUnload(std::string_view text, size_t record_length, std::vector<std::string>* records,
                 UnloadFault* fault);

// One record in unload form, appended to `out`.
void AppendUnloadRecord(std::string_view record, std::string* out);
// What ends an unload text.
inline constexpr char kUnloadEnd = 26;

}  // namespace zem::vakdata
