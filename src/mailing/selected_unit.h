#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zem {

// One of a unit's selected receipts, as the counting scan found it.
struct SelectedReceipt {
  std::string Date;      // packed
  int32_t Amount = 0;    // hundredths
  std::string Sequence;  // packed, 2 bytes: with the date, the receipt's key after the unit
};

// A merge data entry beyond the standard ones: written after RELPEN, so a template that does
// not name it prints as before.
struct MergeValue {
  std::string Name;   // upper-case letters and digits
  std::string Value;  // code page 850; may hold CR LF
};

// A unit the walk kept: what its letter or label is made of, as values. A selection is a list
// of these; producing output takes such a list (possibly reviewed, shortened or extended).
struct SelectedUnit {
  std::string Code;       // 4 bytes: property code then unit number, packed digits
  std::string OwnerName;  // as stored, trailing blanks removed
  int ReceiptCount = 0;
  double ReceiptTotal = 0;  // hundredths
  // The selected receipts in key order (a letter lists them; a label run keeps none).
  std::vector<SelectedReceipt> Receipts;
  std::array<std::string, 5> AddressLines;  // DES0 to DES4
  // The letter template for this unit; empty: the run's template.
  std::string TemplateName;
  // Entries added to this unit's merge data file after the standard ones.
  std::vector<MergeValue> ExtraMergeValues;
};

}  // namespace zem
