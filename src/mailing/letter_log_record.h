#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

// One record of the letter log (DADES\CartesV): a letter or label that a run handed to the
// spooler. Fixed-length records of kLogRecordLength bytes; codes and numbers are packed digits
// (so that they sort as bytes), the total a 32-bit little-endian number of hundredths, texts
// blank-padded code page 850:
//
//   offset length  field
//     0      4     unit code (property 2 bytes, unit 2 bytes)
//     4      4     letter date (packed date)
//     8      4     run number (8 digits)
//    12      4     date of the run's moment (packed date)
//    16      3     time of the run's moment (HHMMSS)
//    19      1     level (2 digits)
//    20     30     template name, or "labels" for a label
//    50      2     selected receipts' count (4 digits)
//    52      4     selected receipts' total (hundredths)
//    56      3     first page of the letter in the run's print file (6 digits)
//    59     20     output device
//    79     20     operator's account name
//    99    701     the selected receipts' keys (ReceiptKeysText)
//
// Key 0: unit code, letter date, run number (a unit's history in date order).
// Key 1: run number, unit code (a run's letters; the last record gives the last run number).
constexpr size_t kLogRecordLength = 800;
constexpr size_t kLogReceiptKeysOffset = 99;
constexpr size_t kLogReceiptKeysLength = kLogRecordLength - kLogReceiptKeysOffset;
// The template name a label is logged under.
inline constexpr std::string_view kLabelsKind = "labels";

struct LoggedLetter {
  std::string UnitCode;    // 4 bytes packed
  std::string LetterDate;  // packed date
  int32_t Run = 0;
  std::string RunDate;  // packed date
  int32_t RunTime = 0;  // HHMMSS as a number
  int Level = 1;
  std::string Template;  // the template merged, or kLabelsKind
  int ReceiptCount = 0;
  int64_t Total = 0;  // hundredths
  int FirstPage = 0;
  std::string Device;
  std::string Operator;
  std::string ReceiptKeys;  // as ReceiptKeysText made it

  bool IsLetter() const { return Template != kLabelsKind; }
};

// The record's bytes; texts longer than their field are cut, numbers beyond theirs clamped.
std::string EncodeLogRecord(const LoggedLetter& letter);
// The fields of a record (a short record reads as blank-padded).
LoggedLetter DecodeLogRecord(std::string_view record);

// Key values of the two keys.
std::string LogKeyByUnit(std::string_view unit_code);
std::string LogKeyByRun(int32_t run);

// The selected receipts' keys as the log keeps them, readable in an export: each receipt
// (its packed date, 4 bytes, and sequence number, 2 bytes packed: the receipt key after the
// unit code) as "YYYYMMDD-SSSS", separated by blanks. When they do not all fit the field, it
// holds "DIGEST " and 16 hexadecimal digits of a 64-bit FNV-1a digest over the keys' bytes in
// order instead (the count is in its own field).
std::string ReceiptKeysText(const std::vector<std::string>& receipt_keys);

// The record manager's creation block of the log (what ddf\CartesV.xdf holds after its length).
std::string LetterLogCreationBlock();

}  // namespace zem
