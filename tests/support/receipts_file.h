#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "recman/btrcall.h"
#include "recman/status.h"

namespace zem::testing {

// A sample installation's receipts file, opened through the record manager by the test as
// another program of the suite would, to change receipts around or under a run.
struct ReceiptsFile {
  std::array<uint8_t, 128> block{};
  std::array<uint8_t, 1536> data{};
  std::array<uint8_t, 256> key{};
  uint32_t length = 0;

  int16_t Call(uint16_t operation, uint32_t offered = 1536) {
    length = offered;
    return BTRCALL(operation, block.data(), data.data(), &length, key.data(), 255, 0);
  }
  int16_t Open(const std::string& path) {
    key.fill(0);
    std::memcpy(key.data(), path.data(), path.size());
    return Call(recman::kOpOpen, 0);
  }
  ~ReceiptsFile() { Call(recman::kOpClose, 0); }

  // Hands each outstanding receipt (state P or D) of `unit` in turn to `change`, which edits
  // the record in `data` and says whether to go on, and writes it back. The first failed
  // write's status; else 0 when a receipt was changed, the end-of-file status when none was.
  template <typename Change>
  int16_t ChangeOutstanding(const std::string& unit, Change change) {
    key.fill(0);
    std::memcpy(key.data(), unit.data(), unit.size());
    int16_t result = recman::kEndOfFile;
    for (int16_t s = Call(recman::kOpGetGreaterOrEqual); s == 0; s = Call(recman::kOpGetNext)) {
      if (std::memcmp(data.data(), unit.data(), 4) != 0) break;
      if (data[17] != 'P' && data[17] != 'D') continue;
      const bool go_on = change(data.data());
      result = Call(recman::kOpUpdate, length);
      if (result != 0 || !go_on) break;
    }
    return result;
  }
};

}  // namespace zem::testing
