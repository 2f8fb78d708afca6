#pragma once

#include <cstdint>
#include <string_view>

#include "mailing/selected_unit.h"

namespace zem {

// Counts and totals a unit's selected receipts (state `wanted`, trailing blanks already
// trimmed; "T" selects "P" and "D") from the receipts file open under `receipts_file`, into
// the unit's ReceiptCount and ReceiptTotal; when `listed`, also keeps them in its Receipts,
// so that a letter lists the very receipts it counted with one scan. With `minimum_age` above
// 0 a receipt counts only when it is at least that many days old on `letter_date` (packed).
// Gives the status the scan ended with: 0, end of file or key not found when it read all the
// unit's receipts; any other means a read failed and the counts are short.
int16_t ScanReceipts(int16_t receipts_file, std::string_view unit_code, std::string_view wanted,
                     bool listed, SelectedUnit& unit, int minimum_age = 0,
                     std::string_view letter_date = {});

}  // namespace zem
