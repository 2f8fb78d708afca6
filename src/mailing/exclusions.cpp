/*
 * Stores each unit's exclusion as a fixed 64-byte record in a keyed data file, and converts
 * between those records and Exclusion values. A record holds the unit code at byte 0, the end date
 * at 4, the reason at 8 and the start date after the reason, with blanks to the end. ExclusionFile
 * opens the file when constructed and closes it on destruction only if opening succeeded. Its
 * readers and writers look records up along key 0, the unit code.
 */
#include "mailing/exclusions.h"

#include "format/dates.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "storage/open_file.h"
#include "storage/record_ops.h"
#include "storage/record_writes.h"

namespace zem {
namespace {

constexpr size_t kUnitOffset = 0;
constexpr size_t kUntilOffset = 4;
constexpr size_t kReasonOffset = 8;
// The reason spans 40 bytes, so the start date sits at bytes 48 to 51.
constexpr size_t kSinceOffset = kReasonOffset + kExclusionReasonLength;
constexpr size_t kCodeLength = 4;
constexpr size_t kDateLength = 4;

std::string Field(std::string_view record, size_t offset, size_t length) {
  // An offset past the record's end yields blanks. Text that is too short is padded with spaces,
  // and text that is too long is cut to the length.
  std::string text(offset < record.size() ? record.substr(offset, length) : std::string_view{});
  text.resize(length, ' ');
  return text;
}

void Put16(std::string& block, size_t at, uint16_t value) {
  block[at] = static_cast<char>(value & 0xff);
  block[at + 1] = static_cast<char>(value >> 8);
}

}  // namespace

bool ExclusionActive(const Exclusion& exclusion, std::string_view run_date) {
  // The end date itself still counts, and dates are compared byte by byte as strings.
  return exclusion.Until == ZeroDate() || run_date <= std::string_view(exclusion.Until);
}

std::string ExclusionRecord(const Exclusion& exclusion) {
  std::string record(kExclusionRecordLength, ' ');
  record.replace(kUnitOffset, kCodeLength, Field(exclusion.Unit, 0, kCodeLength));
  const auto date = [](const std::string& packed) {
    // An empty date is written as the zero date, which reads back as no end.
    return packed.empty() ? ZeroDate() : Field(packed, 0, kDateLength);
  };
  record.replace(kUntilOffset, kDateLength, date(exclusion.Until));
  record.replace(kReasonOffset, kExclusionReasonLength,
                 Field(exclusion.Reason, 0, kExclusionReasonLength));
  record.replace(kSinceOffset, kDateLength, date(exclusion.Since));
  return record;
}

Exclusion ExclusionFromRecord(std::string_view record) {
  return Exclusion{Field(record, kUnitOffset, kCodeLength),
                   Field(record, kUntilOffset, kDateLength),
                   Field(record, kReasonOffset, kExclusionReasonLength),
                   Field(record, kSinceOffset, kDateLength)};
}

std::string ExclusionsCreationBlock() {
  // The file specification (record length, page size, one key), then key 0's one segment: the
  // unit code, bytes 1 to 4, unique and not modifiable.
  std::string block(32, '\0');
  Put16(block, 0, kExclusionRecordLength);
  Put16(block, 2, 1024);
  Put16(block, 4, 1);
  // Segment positions are 1-based, so the unit code at offset 0 is position 1.
  Put16(block, 16, kUnitOffset + 1);
  Put16(block, 18, kCodeLength);
  return block;
}

ExclusionFile::ExclusionFile(bool create)
    : status_(OpenOwnDataFile(kExclusionsFileId, Session().RootDir + kExclusionsFileName,
                              ExclusionsCreationBlock(), create, &record_)) {}

ExclusionFile::~ExclusionFile() {
  if (status_ == 0) CloseDataFile(kExclusionsFileId);
}

std::vector<Exclusion> ExclusionFile::All() {
  std::vector<Exclusion> all;
  if (status_ != 0) return all;
  // The search starts at the lowest possible key, so the walk visits every record in key order
  // until a move fails.
  for (int16_t status = FindByKey(kExclusionsFileId, 0, std::string(kCodeLength, '\0'), 1);
       status == 0; status = MoveRecords(kExclusionsFileId, 1)) {
    all.push_back(ExclusionFromRecord(RecordArea(kExclusionsFileId)));
  }
  return all;
}

std::map<std::string, Exclusion> ExclusionFile::Active(std::string_view run_date) {
  std::map<std::string, Exclusion> active;
  for (Exclusion& exclusion : All()) {
    if (ExclusionActive(exclusion, run_date)) {
      // The key is copied out before the exclusion itself is moved into the map.
      std::string unit = exclusion.Unit;
      active.emplace(std::move(unit), std::move(exclusion));
    }
  }
  return active;
}

int16_t ExclusionFile::Put(const Exclusion& exclusion) {
  if (status_ != 0) return status_;
  const std::string record = ExclusionRecord(exclusion);
  // An exact match leaves that record current, so UpdateRecord replaces it; any other status leads
  // to an insert.
  if (FindByKey(kExclusionsFileId, 0, record.substr(kUnitOffset, kCodeLength), 0) == 0) {
    return UpdateRecord(kExclusionsFileId, record);
  }
  return InsertRecord(kExclusionsFileId, record);
}

int16_t ExclusionFile::Remove(std::string_view unit) {
  // A missing file holds no exclusions, so there is nothing to remove.
  if (status_ == kMissing) return 0;
  if (status_ != 0) return status_;
  const int16_t found = FindByKey(kExclusionsFileId, 0, Field(unit, 0, kCodeLength), 0);
  if (found == kStatusKeyNotFound) return 0;
  return found != 0 ? found : DeleteRecord(kExclusionsFileId);
}

}  // namespace zem
