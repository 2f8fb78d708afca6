/*
 * Wraps the record manager behind platform::Records() for one data file at a time. Every operation
 * goes through Call, which sizes the data and key buffers, passes the object's position block, and
 * trims the returned data to the length the manager reports. Open and Close keep open_ in step, so
 * Close reaches the manager only after a successful Open. Position decodes the four-byte answer of
 * the get-position operation. StatusText turns a status code into the words the tools print.
 */
#include "tools/vakdata/data_file.h"

#include <map>

#include "platform/services.h"
#include "recman/status.h"

namespace zem::vakdata {
namespace {
// Largest data buffer handed to the manager; Create also cuts creation blocks to this size.
constexpr size_t kBuffer = 1536;
constexpr size_t kKeyBuffer = 256;
}  // namespace

// `length` goes in as the data length and comes back through data_length as the length the manager
// wrote. The same position_block_ is passed on every call made through this object.
int16_t DataFile::Call(uint16_t operation, std::string* data, uint32_t length, std::string* key,
                       uint8_t key_length, int8_t key_number) {
  // The data buffer is padded with spaces up to kBuffer before the call, so the manager always has
  // kBuffer bytes to write into whatever `length` says.
  data->resize(kBuffer, ' ');
  key->resize(kKeyBuffer, '\0');
  uint32_t data_length = length;
  int16_t status = platform::Records().Call(operation, position_block_.data(), data->data(),
                                            &data_length, key->data(), key_length, key_number);
  // Trims the data to the returned length, capped at kBuffer. For example, a returned length of
  // 120 leaves 120 bytes, and 2000 leaves 1536.
  data->resize(std::min<size_t>(data_length, kBuffer));
  return status;
}

int16_t DataFile::Create(const std::string& path, const std::string& block) {
  std::string data = block.substr(0, kBuffer);
  std::string key = path;
  // The path travels in the key buffer with its length capped at 255. The key number is -1 here
  // and 0 in Open.
  return Call(recman::kOpCreate, &data, kBuffer, &key,
              static_cast<uint8_t>(std::min<size_t>(path.size(), 255)), -1);
}

int16_t DataFile::Open(const std::string& path) {
  std::string data;
  std::string key = path;
  int16_t status = Call(recman::kOpOpen, &data, 0, &key,
                        static_cast<uint8_t>(std::min<size_t>(path.size(), 255)), 0);
  // open_ is true only on status 0, and it is what lets Close issue its operation.
  open_ = status == 0;
  return status;
}

void DataFile::Close() {
  if (!open_) return;
  std::string data, key;
  // The close status is not returned; open_ is cleared whatever it is.
  Call(recman::kOpClose, &data, 0, &key, 0, 0);
  open_ = false;
}

int16_t DataFile::Stat(std::string* data) {
  std::string key(255, ' ');
  int16_t status = Call(recman::kOpStat, data, kBuffer, &key, 255, 0);
  // After the call the data is padded back to kBuffer with NULs, so callers can read fixed offsets
  // whatever length came back.
  data->resize(kBuffer, '\0');
  return status;
}

int16_t DataFile::Insert(const std::string& record) {
  std::string data = record;
  std::string key;
  // The data length passed is the record's own size rather than kBuffer.
  return Call(recman::kOpInsert, &data, static_cast<uint32_t>(record.size()), &key, 255, 0);
}

int16_t DataFile::Read(uint16_t operation, std::string* record) {
  std::string key;
  return Call(operation, record, kBuffer, &key, 255, 0);
}

int16_t DataFile::First(std::string* record) {
  return Read(recman::kOpGetFirst, record);
}
int16_t DataFile::Next(std::string* record) {
  return Read(recman::kOpGetNext, record);
}

uint32_t DataFile::Position() {
  std::string data, key;
  // Any nonzero status, or fewer than four bytes returned, gives position 0.
  if (Call(recman::kOpGetPosition, &data, kBuffer, &key, 0, 0) != 0 || data.size() < 4) return 0;
  uint32_t position = 0;
  // Reads the first four bytes as little-endian. For example, bytes 01 02 00 00 give 0x0201 = 513.
  for (int i = 3; i >= 0; --i) position = (position << 8) | static_cast<uint8_t>(data[i]);
  return position;
}

int16_t DataFile::BeginTransaction() {
  std::string data, key;
  return Call(recman::kOpBeginTransaction, &data, 0, &key, 0, 0);
}

int16_t DataFile::EndTransaction() {
  std::string data, key;
  return Call(recman::kOpEndTransaction, &data, 0, &key, 0, 0);
}

int16_t DataFile::AbortTransaction() {
  std::string data, key;
  return Call(recman::kOpAbortTransaction, &data, 0, &key, 0, 0);
}

std::string StatusText(int16_t status) {
  static const std::map<int16_t, const char*> kWords = {
      {2, "the file is damaged or cannot be read or written"},
      {3, "the file is not open"},
      {5, "duplicate key"},
      {11, "invalid file name"},
      {12, "the file does not exist"},
      {22, "the record does not fit the buffer"},
      {28, "invalid record length"},
      {37, "a transaction is already active"},
      {39, "no transaction is active"},
      {46, "the file is open read-only"},
      {59, "the file exists"},
      {84, "the record is locked by another program"},
      {85, "the file is locked by another program"},
      {94, "this account may only read the file, and its log files are missing"},
  };
  // Unknown codes keep just the number, as in "status 7". Known codes add their words, as in
  // "status 12: the file does not exist".
  std::string text = "status " + std::to_string(status);
  auto found = kWords.find(status);
  if (found != kWords.end()) text += std::string(": ") + found->second;
  return text;
}

}  // namespace zem::vakdata
