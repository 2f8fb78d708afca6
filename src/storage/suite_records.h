#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zem {

// Read-only views of the suite's property, unit and receipt records: the one place that knows
// where each field stands. Texts are fixed-width, blank-padded, code page 850; codes are packed
// digits. A view does not own the bytes it reads.

// A property record (file "DADES\FinquesV"), key 0 = the property code. A record shorter than
// the fields read is seen padded with blanks (the padded copy is made in `room`).
class PropertyRecord {
 public:
  static constexpr size_t kBytes = 142;
  PropertyRecord(std::string_view record, std::string& room);
  std::string_view Code() const { return bytes_.substr(0, 2); }     // 4 packed digits
  std::string_view Street() const { return bytes_.substr(8, 30); }  // may hold a "*"
  std::string_view Line2() const { return bytes_.substr(38, 30); }
  std::string_view Line3() const { return bytes_.substr(68, 30); }
  // "P": letters go to each owner's own address.
  bool MailsToOwners() const { return bytes_[141] == 'P'; }

 private:
  std::string_view bytes_;
};

// A unit record (file "DADES\DepartaV"), key 0 = the unit code; padded like a property.
class UnitRecord {
 public:
  static constexpr size_t kBytes = 189;
  UnitRecord(std::string_view record, std::string& room);
  // Property code (2 bytes) then unit number (2 bytes), packed digits.
  std::string_view Code() const { return bytes_.substr(0, 4); }
  std::string_view OwnerName() const { return bytes_.substr(8, 30); }
  std::string_view Designation() const { return bytes_.substr(38, 10); }
  std::string_view OwnStreet() const { return bytes_.substr(98, 30); }
  std::string_view OwnLine2() const { return bytes_.substr(129, 30); }
  std::string_view OwnLine3() const { return bytes_.substr(159, 30); }

 private:
  std::string_view bytes_;
};

// A receipt record (file "DADES\CobramV"), key 0 begins with the unit code. Read as stored:
// fields past a short record's end are empty (the amount counts missing bytes as 0, the state
// is a blank).
class ReceiptRecord {
 public:
  explicit ReceiptRecord(std::string_view record) : bytes_(record) {}
  std::string_view UnitCode() const { return Part(0, 4); }
  std::string_view Date() const { return Part(4, 4); }      // packed date
  std::string_view Sequence() const { return Part(8, 2); }  // packed, 4 digits
  // Hundredths: a 32-bit little-endian signed integer.
  int32_t Amount() const;
  char State() const { return bytes_.size() > 17 ? bytes_[17] : ' '; }

 private:
  std::string_view Part(size_t offset, size_t length) const {
    return offset < bytes_.size() ? bytes_.substr(offset, length) : std::string_view();
  }
  std::string_view bytes_;
};

// Where the texts file's fields stand (file "DADES\Textos", key 0 = the text code).
struct TextRecordFields {
  static constexpr size_t kCodeOffset = 0, kCodeLength = 8;
  static constexpr size_t kDescriptionOffset = 8, kDescriptionLength = 40;
  static constexpr size_t kGroupOffset = 48, kGroupLength = 8;
};

}  // namespace zem
