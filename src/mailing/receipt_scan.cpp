/*
 * Counts, totals and optionally lists one unit's receipts that pass the state and age tests. It
 * starts from the record FindByKey finds for the unit code, steps with MoveRecords, and ends at
 * the first record of a higher unit code.
 */
#include "mailing/receipt_scan.h"

#include "mailing/mailing_parameters.h"
#include "mailing/receipt_age.h"
#include "storage/file_table.h"
#include "storage/record_ops.h"
#include "storage/suite_records.h"

namespace zem {

int16_t ScanReceipts(int16_t receipts_file, std::string_view unit_code, std::string_view wanted,
                     bool listed, SelectedUnit& unit, int minimum_age,
                     std::string_view letter_date) {
  // Converted once, so each receipt does not build a new string for ReceiptOldEnough.
  const std::string letter(letter_date);
  // Reset first, so a unit scanned again (the review does this) does not add to earlier counts.
  unit.ReceiptCount = 0;
  unit.ReceiptTotal = 0;
  unit.Receipts.clear();
  int16_t status = FindByKey(receipts_file, 0, unit_code, 1);
  while (status == 0) {
    const ReceiptRecord receipt(RecordArea(receipts_file));
    // A higher unit code ends the scan with status 0, although no read failed.
    if (receipt.UnitCode().compare(unit_code) > 0) return kStatusOk;
    if (StateSelected(receipt.State(), wanted) &&
        (minimum_age <= 0 || ReceiptOldEnough(std::string(receipt.Date()), letter, minimum_age))) {
      const int32_t amount = receipt.Amount();
      if (listed) {
        unit.Receipts.push_back(
            {std::string(receipt.Date()), amount, std::string(receipt.Sequence())});
      }
      ++unit.ReceiptCount;
      unit.ReceiptTotal += amount;
    }
    status = MoveRecords(receipts_file, 1);
  }
  // Here the status is the nonzero one from FindByKey or MoveRecords, for example end of file
  // after the last receipt.
  return status;
}

}  // namespace zem
