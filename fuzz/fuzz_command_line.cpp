// Command lines: whatever the words, the parse either refuses them with a one-line reason or
// gives only the options the program knows, with values where they take one, and operands
// within the program's counts; the words after the last "--" are the last operands, as written.
#include <algorithm>

#include "fuzz_check.h"
#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zem::platform::CommandLine;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> words = zem::fuzz::SplitParts(text, std::string_view("\0", 1), 12);
  // A real argument ends at its first NUL (only the last part can hold one).
  words.back().resize(words.back().find('\0') == std::string::npos ? words.back().size()
                                                                   : words.back().find('\0'));
  const zem::platform::CommandLineSpec syntax{
      "vakdata export",
      "usage",
      {{"delimiter", true}, {"decimal", true}, {"bom", false, 'b'}},
      1,
      3};
  const CommandLine line = zem::platform::ParseCommandLine(syntax, words);
  if (line.ask == CommandLine::Ask::kUsageError) {
    FUZZ_CHECK(!line.problem.empty() && line.problem.find('\n') == std::string::npos, line.problem);
    return 0;
  }
  if (line.ask != CommandLine::Ask::kRun) return 0;
  FUZZ_CHECK(line.operands.size() >= 1 && line.operands.size() <= 3, std::to_string(size));
  for (const auto& [name, value] : line.options) {
    FUZZ_CHECK(name == "delimiter" || name == "decimal" || name == "bom", name);
    if (name == "bom") FUZZ_CHECK(value.empty(), value);
  }
  // The words after the last "--" are operands, in order, unless that "--" is the value of the
  // option before it ("--delimiter", or an abbreviation such as "--deli").
  const auto last = std::find(words.rbegin(), words.rend(), "--");
  if (last != words.rend()) {
    const std::string before = last + 1 != words.rend() ? *(last + 1) : "";
    const bool is_value = before.size() > 2 && before.starts_with("--") &&
                          before.find('=') == std::string::npos &&
                          (std::string("--delimiter").starts_with(before) ||
                           std::string("--decimal").starts_with(before));
    const std::vector<std::string> after(words.rbegin(), last);  // last word first
    FUZZ_CHECK(is_value || (line.operands.size() >= after.size() &&
                            std::equal(after.begin(), after.end(), line.operands.rbegin())),
               std::to_string(after.size()));
  }
  return 0;
}
