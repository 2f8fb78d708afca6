/*
 * Insert, update and delete go through Write. Write sizes the record to the slot's record length,
 * sends it through CallForSlot and, after a successful insert or update, copies the bytes written
 * into the caller's bound record area. The transaction calls go to slot 0 with empty buffers.
 */
#include "storage/record_writes.h"

#include <algorithm>
#include <string>

#include "storage/file_table.h"

namespace zem {
namespace {

int16_t Write(int16_t id, uint16_t operation, std::string_view record) {
  const int slot = id == 0 ? 0 : FindFileSlot(id);
  if (slot <= 0) return kStatusNotOpen;
  FileSlot& entry = OpenFiles().Slots[slot];
  // Clamped to 0..1536. With a record length of 100, a 120-byte record sends its first 100 bytes,
  // and a 60-byte record is blank-padded to 100.
  const size_t length = static_cast<size_t>(
      std::clamp<int32_t>(entry.RecordLength, 0, static_cast<int32_t>(kDataBufferSize)));
  std::string data(record.substr(0, std::min(record.size(), length)));
  data.resize(length, ' ');
  std::string key;
  uint32_t data_length = static_cast<uint32_t>(length);
  const int16_t status = CallForSlot(slot, operation, &data, &data_length, &key, 0);
  if (status == kStatusOk && entry.RecordArea && operation != recman::kOpDelete) {
    entry.RecordArea->replace(0, std::min(entry.RecordArea->size(), length), data, 0, length);
  }
  return status;
}

int16_t Transaction(uint16_t operation) {
  std::string data, key;
  uint32_t data_length = 0;
  return CallForSlot(0, operation, &data, &data_length, &key, 0);
}

}  // namespace

int16_t InsertRecord(int16_t id, std::string_view record) {
  return Write(id, recman::kOpInsert, record);
}

int16_t UpdateRecord(int16_t id, std::string_view record) {
  return Write(id, recman::kOpUpdate, record);
}

int16_t DeleteRecord(int16_t id) {
  return Write(id, recman::kOpDelete, {});
}

int16_t BeginTransaction() {
  return Transaction(recman::kOpBeginTransaction);
}

int16_t EndTransaction() {
  return Transaction(recman::kOpEndTransaction);
}

int16_t AbortTransaction() {
  return Transaction(recman::kOpAbortTransaction);
}

}  // namespace zem
