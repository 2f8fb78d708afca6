#include "storage/suite_records.h"

namespace zem {
namespace {

// `record`, or, when it is shorter than `length`, a copy in `room` filled with blanks to it.
std::string_view Padded(std::string_view record, size_t length, std::string& room) {
  if (record.size() >= length) return record;
  room.assign(record);
  room.resize(length, ' ');
  return room;
}

}  // namespace

PropertyRecord::PropertyRecord(std::string_view record, std::string& room)
    : bytes_(Padded(record, kBytes, room)) {}

UnitRecord::UnitRecord(std::string_view record, std::string& room)
    : bytes_(Padded(record, kBytes, room)) {}

int32_t ReceiptRecord::Amount() const {
  uint32_t bits = 0;
  for (size_t i = 4; i-- > 0;) {
    const size_t at = 13 + i;
    bits = (bits << 8) | static_cast<unsigned char>(at < bytes_.size() ? bytes_[at] : 0);
  }
  return static_cast<int32_t>(bits);
}

}  // namespace zem
