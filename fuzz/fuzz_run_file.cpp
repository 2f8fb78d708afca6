// Parameter files of unattended runs: whatever a file holds, a value never runs past its line,
// keys are found in any case, and a key added in a section of its own at the end is found with
// its value when the file did not give it before.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "format/run_file.h"
#include "fuzz_check.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A value as the added line carries it through unchanged: printable ASCII, no quote.
std::string PlainValue(std::string value) {
  std::erase_if(value, [](char c) { return c < 32 || c > 126 || c == '"'; });
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string key = input.ConsumeRandomLengthString(16);
  const std::string value = PlainValue(input.ConsumeRandomLengthString(40));
  const std::string file = input.ConsumeRemainingBytesAsString();

  const zem::RunFile parsed(file);
  const std::string found = parsed.Value(key);
  FUZZ_CHECK(found.find('\n') == std::string::npos, found);
  FUZZ_CHECK(parsed.Value(Lower(key)) == parsed.Value(Upper(key)), key);

  int64_t seconds = -1;
  if (zem::ParseLockWaitSeconds(found, &seconds)) {
    FUZZ_CHECK(seconds >= 0 && seconds <= 86400, found);
  }

  if (Lower(file).find("zzfuzz") == std::string::npos) {
    const zem::RunFile added(file + "\n[TRAMESA]\r\n ZzFuzz =\"" + value + "\"\r\n");
    FUZZ_CHECK(added.Value("zzfuzz") == value, value);
  }
  return 0;
}
