#include "mailing/receipt_scan.h"

#include "mailing/mailing_parameters.h"
#include "storage/file_table.h"
#include "storage/record_ops.h"
#include "storage/suite_records.h"

namespace zem {

void ScanReceipts(int16_t receipts_file, std::string_view unit_code, std::string_view wanted,
                  bool listed, SelectedUnit& unit) {
  unit.ReceiptCount = 0;
  unit.ReceiptTotal = 0;
  unit.Receipts.clear();
  int16_t status = FindByKey(receipts_file, 0, unit_code, 1);
  while (status == 0) {
    const ReceiptRecord receipt(RecordArea(receipts_file));
    if (receipt.UnitCode().compare(unit_code) > 0) break;
    if (StateSelected(receipt.State(), wanted)) {
      const int32_t amount = receipt.Amount();
      if (listed) unit.Receipts.push_back({std::string(receipt.Date()), amount});
      ++unit.ReceiptCount;
      unit.ReceiptTotal += amount;
    }
    status = MoveRecords(receipts_file, 1);
  }
}

}  // namespace zem
