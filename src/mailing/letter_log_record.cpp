/*
 * Converts letter log records between LoggedLetter fields and the fixed 800-byte layout the header
 * describes. It also builds the key values for the log's two keys and the record manager's
 * creation block that declares those keys. Encoding goes through Put and PackNumber; decoding goes
 * through BytesAt, TextAt and UnpackNumber, which read past a short record as blanks.
 * ReceiptKeysText turns the receipt keys to text before a record is encoded, and the record stores
 * that text unchanged.
 */
#include "mailing/letter_log_record.h"

#include <algorithm>

#include "format/dates.h"
#include "storage/file_stat.h"

namespace zem {
namespace {

// Byte offsets of the fields: each offset plus its length is the next offset, and the operator
// field ends at 99, where the receipt keys' room begins.
constexpr size_t kUnitAt = 0, kLetterDateAt = 4, kRunAt = 8, kRunDateAt = 12, kRunTimeAt = 16,
                 kLevelAt = 19, kTemplateAt = 20, kCountAt = 50, kTotalAt = 52, kPageAt = 56,
                 kDeviceAt = 59, kOperatorAt = 79;
constexpr size_t kTemplateLength = 30, kDeviceLength = 20, kOperatorLength = 20;

// `value` as `digits` (an even number) decimal digits packed as PackDigits packs them, two a
// byte, clamped to what they hold.
std::string PackNumber(int64_t value, int digits) {
  // Ten to the power of `digits`, so the clamp keeps the value within what the digits hold: 6
  // digits clamp to 0..999999, and a negative value becomes 0.
  int64_t largest = 1;
  for (int i = 0; i < digits; ++i) largest *= 10;
  value = std::clamp<int64_t>(value, 0, largest - 1);
  std::string packed(static_cast<size_t>(digits) / 2, '\0');
  // Fills from the last byte back, two low digits at a time, each byte with its high bit set:
  // 123456 in 6 digits gives the bytes 128|12, 128|34, 128|56.
  for (size_t i = packed.size(); i-- > 0; value /= 100) {
    packed[i] = static_cast<char>(128 | (value % 100));
  }
  return packed;
}

// The number PackNumber packed (each byte two digits, as UnpackDigits reads them).
int64_t UnpackNumber(std::string_view packed) {
  int64_t value = 0;
  // Drops the high bit and keeps each byte below 100, so a blank byte (32) reads as the digits 32
  // and a blank 4-byte field reads as 32323232.
  for (char b : packed) value = value * 100 + (static_cast<unsigned char>(b) & 127) % 100;
  return value;
}

// `length` bytes of a record at `at`; what lies beyond the stored bytes reads as blanks.
std::string BytesAt(std::string_view record, size_t at, size_t length) {
  // The start is clamped to the record's size so that substr cannot throw on a short record; the
  // result is then padded to exactly `length` bytes.
  std::string bytes(record.substr(std::min(at, record.size()), length));
  bytes.resize(length, ' ');
  return bytes;
}

// Writes `bytes` at `at`, cut to `length` or padded with blanks up to it; the caller keeps at plus
// length within the record, as EncodeLogRecord does with its full-length record.
void Put(std::string& record, size_t at, std::string_view bytes, size_t length) {
  const size_t n = std::min(length, bytes.size());
  std::copy_n(bytes.data(), n, record.begin() + static_cast<std::ptrdiff_t>(at));
  std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(at + n), length - n, ' ');
}

std::string TextAt(std::string_view record, size_t at, size_t length) {
  const std::string_view text = record.substr(std::min(at, record.size()), length);
  // Trailing blanks are dropped, so an all-blank or absent field gives an empty text.
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// Low byte first, then high byte: 800 becomes 0x20, 0x03.
void PutWord(std::string& out, size_t at, int value) {
  out[at] = static_cast<char>(value & 0xff);
  out[at + 1] = static_cast<char>((value >> 8) & 0xff);
}

}  // namespace

std::string EncodeLogRecord(const LoggedLetter& letter) {
  // Starts all blank so that any field written short stays blank-padded.
  std::string record(kLogRecordLength, ' ');
  Put(record, kUnitAt, letter.UnitCode, 4);
  Put(record, kLetterDateAt, letter.LetterDate, 4);
  Put(record, kRunAt, PackNumber(letter.Run, 8), 4);
  Put(record, kRunDateAt, letter.RunDate, 4);
  Put(record, kRunTimeAt, PackNumber(letter.RunTime, 6), 3);
  Put(record, kLevelAt, PackNumber(letter.Level, 2), 1);
  Put(record, kTemplateAt, letter.Template, kTemplateLength);
  Put(record, kCountAt, PackNumber(letter.ReceiptCount, 4), 2);
  // The total is clamped to 32 bits and stored as its two's complement, lowest byte first: -150
  // becomes 6A FF FF FF.
  const auto total = static_cast<uint32_t>(
      static_cast<int32_t>(std::clamp<int64_t>(letter.Total, INT32_MIN, INT32_MAX)));
  for (size_t i = 0; i < 4; ++i)
    record[kTotalAt + i] = static_cast<char>((total >> (8 * i)) & 0xff);
  Put(record, kPageAt, PackNumber(letter.FirstPage, 6), 3);
  Put(record, kDeviceAt, letter.Device, kDeviceLength);
  Put(record, kOperatorAt, letter.Operator, kOperatorLength);
  Put(record, kLogReceiptKeysOffset, letter.ReceiptKeys, kLogReceiptKeysLength);
  return record;
}

LoggedLetter DecodeLogRecord(std::string_view stored) {
  // Bytes past the record length are ignored.
  const std::string_view record = stored.substr(0, kLogRecordLength);
  const auto number = [&](size_t at, size_t length) {
    return UnpackNumber(BytesAt(record, at, length));
  };
  LoggedLetter letter;
  letter.UnitCode = BytesAt(record, kUnitAt, 4);
  letter.LetterDate = BytesAt(record, kLetterDateAt, 4);
  letter.Run = static_cast<int32_t>(number(kRunAt, 4));
  letter.RunDate = BytesAt(record, kRunDateAt, 4);
  letter.RunTime = static_cast<int32_t>(number(kRunTimeAt, 3));
  letter.Level = static_cast<int>(number(kLevelAt, 1));
  letter.Template = TextAt(record, kTemplateAt, kTemplateLength);
  letter.ReceiptCount = static_cast<int>(number(kCountAt, 2));
  const std::string total_bytes = BytesAt(record, kTotalAt, 4);
  uint32_t total = 0;
  // Rebuilds the little-endian total from its highest byte down, the reverse of the encoding loop;
  // the int32 cast restores the sign.
  for (size_t i = 4; i-- > 0;) total = (total << 8) | static_cast<uint8_t>(total_bytes[i]);
  letter.Total = static_cast<int32_t>(total);
  letter.FirstPage = static_cast<int>(number(kPageAt, 3));
  letter.Device = TextAt(record, kDeviceAt, kDeviceLength);
  letter.Operator = TextAt(record, kOperatorAt, kOperatorLength);
  letter.ReceiptKeys = TextAt(record, kLogReceiptKeysOffset, kLogReceiptKeysLength);
  return letter;
}

std::string LogKeyByUnit(std::string_view unit_code) {
  // The first four bytes of the code, padded with NUL bytes when shorter, matching the start of
  // key 0.
  std::string key(unit_code.substr(0, 4));
  key.resize(4, '\0');
  return key;
}

std::string LogKeyByRun(int32_t run) {
  // Packed exactly like the record's run field, so the value compares with the first segment of
  // key 1.
  return PackNumber(run, 8);
}

std::string ReceiptKeysText(const std::vector<std::string>& receipt_keys) {
  // Each key: its 6 packed bytes as 8 digits, "-", the other 4 digits.
  std::string text;
  // Thirteen characters per key plus one separator.
  text.reserve(receipt_keys.size() * 14);
  for (const std::string& key : receipt_keys) {
    if (!text.empty()) text += ' ';
    for (size_t i = 0; i < 6; ++i) {
      if (i == 4) text += '-';
      // Missing bytes of a short key read as 00, and each byte gives its two digits as
      // UnpackNumber would: bytes holding 12,34,56,78,00,09 give 12345678-0009.
      const int value = i < key.size() ? (static_cast<unsigned char>(key[i]) & 127) % 100 : 0;
      text += static_cast<char>('0' + value / 10);
      text += static_cast<char>('0' + value % 10);
    }
  }
  // Fifty keys need 50×13+49 = 699 characters and fit the 701; fifty-one keys need 714 and are
  // replaced by the digest.
  if (text.size() <= kLogReceiptKeysLength) return text;
  // FNV-1a over the keys' raw bytes in order, not over the text.
  uint64_t digest = 14695981039346656037ULL;
  for (const std::string& key : receipt_keys) {
    for (char c : key) {
      digest ^= static_cast<uint8_t>(c);
      digest *= 1099511628211ULL;
    }
  }
  static const char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  // Most significant hex digit first, zero-padded to 16 digits.
  for (size_t i = 16; i-- > 0; digest >>= 4) hex[i] = kHex[digest & 0xf];
  return "DIGEST " + hex;
}

std::string LetterLogCreationBlock() {
  // Record length, page size, number of keys; then one 16-byte specification per segment.
  struct Segment {
    int position, length, flags;
  };
  // Positions are 1-based offsets into the record, and each key lists its segments in order.
  const Segment kSegments[] = {
      {kUnitAt + 1, 4, 0x10}, {kLetterDateAt + 1, 4, 0x10}, {kRunAt + 1, 4, 0},  // key 0
      {kRunAt + 1, 4, 0x10},  {kUnitAt + 1, 4, 0},                               // key 1
  };
  // A 16-byte header followed by five 16-byte segment entries, 96 bytes in all; header bytes not
  // written stay zero.
  std::string block(16, '\0');
  PutWord(block, 0, static_cast<int>(kLogRecordLength));
  PutWord(block, 2, 1024);
  PutWord(block, 4, 2);
  // Mostly blank records (the receipt keys' room): stored without their trailing blanks.
  PutWord(block, 10, kFileBlankTruncation);
  for (const Segment& segment : kSegments) {
    std::string entry(16, '\0');
    PutWord(entry, 0, segment.position);
    PutWord(entry, 2, segment.length);
    PutWord(entry, 4, segment.flags);
    block += entry;
  }
  return block;
}

}  // namespace zem
