/*
 * Builds each pick list's line text, its starting key and the key stored on choice, all from the
 * record area currently bound to the list's file. Lists 1 to 4 read the texts, properties and
 * units files (3 and 4 share units); any other number gives an empty line, an empty start and
 * stores nothing. StoreChoice writes the chosen record's short code into a screen field through
 * StoreField, which checks it by the field's kind.
 */
#include "forms/browse_lines.h"

#include "format/dates.h"
#include "format/text_utils.h"
#include "forms/browse.h"
#include "forms/form_engine.h"
#include "storage/record_ops.h"
#include "storage/suite_records.h"

namespace zem {

namespace {

using Texts = TextRecordFields;
// Column separator; TextLine's blank group is kGroupLength + 2 wide so that it lines up with group
// + kJoin.
constexpr const char* kJoin = "  ";

std::string Record(int16_t id) {
  const std::string* record = FileRecord(id);
  return record ? *record : std::string();
}

// The last three digits of a packed number at the start of a record.
std::string LastThreeDigits(const std::string& record, size_t packed_length) {
  const std::string digits = UnpackDigits(RecordText(record, 0, packed_length));
  return digits.substr(digits.size() - 3);
}

// A text's group is shown only on the first of the consecutive lines that share it.
std::string TextLine(int16_t file_id) {
  const std::string record = Record(kTextsFileId);
  const std::string group = RecordText(record, Texts::kGroupOffset, Texts::kGroupLength);
  const bool same_group = PeekMoveWithinLimit(file_id, -1, KeyToComparable(group, file_id));
  return (same_group ? std::string(Texts::kGroupLength + 2, ' ') : group + kJoin) +
         RecordText(record, Texts::kCodeOffset, Texts::kCodeLength) + kJoin +
         RecordText(record, Texts::kDescriptionOffset, Texts::kDescriptionLength);
}

std::string UnitLine() {
  const std::string record = Record(kUnitsFileId);
  std::string room;
  const UnitRecord unit(record, room);
  return LastThreeDigits(std::string(unit.Code()), 4) + kJoin + std::string(unit.OwnerName()) +
         kJoin + std::string(unit.Designation());
}

}  // namespace

std::string BrowseLine(int16_t number, int16_t file_id) {
  switch (number) {
    case 1:
      return TextLine(file_id);
    case 2: {
      const std::string record = Record(kPropertiesFileId);
      std::string room;
      const PropertyRecord property(record, room);
      return LastThreeDigits(std::string(property.Code()), 2) + kJoin +
             std::string(property.Street());
    }
    case 3:
    case 4:
      return UnitLine();
    default:
      return {};
  }
}

std::string BrowseStart(int16_t number, const PickList& list) {
  switch (number) {
    case 1: {
      std::string start = AsciiUpper(FieldValue(list.FilterScreen, 1));
      // An all-blank filter gives an empty start, since npos + 1 wraps to 0 and the whole string
      // is erased.
      start.erase(start.find_last_not_of(' ') + 1);
      return start;
    }
    case 3:
      // Lists 3 and 4 start from field 3 or field 5 of screen 1, with a leading "0" added before
      // packing.
      return PackCode("0" + FieldValue(1, 3));
    case 4:
      return PackCode("0" + FieldValue(1, 5));
    default:
      return {};
  }
}

void StoreChoice(int16_t number, int16_t screen, int16_t field) {
  std::string key;
  switch (number) {
    case 1:
      key = RecordText(Record(kTextsFileId), Texts::kCodeOffset, Texts::kCodeLength);
      break;
    case 2:
      // The properties file's code is packed in 2 bytes, the units file's in 4; only the last
      // three digits are stored.
      key = LastThreeDigits(Record(kPropertiesFileId), 2);
      break;
    case 3:
    case 4:
      key = LastThreeDigits(Record(kUnitsFileId), 4);
      break;
    default:
      return;
  }
  // StoreField needs a key argument, but the key it may set is not passed back to the caller.
  int16_t unused_key = 0;
  StoreField(screen, key, field, unused_key);
}

}  // namespace zem
