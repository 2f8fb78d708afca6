#pragma once

#include <string>

namespace zem {

// Whether a receipt dated `receipt_date` is at least `minimum_days` days old on `letter_date`
// (both packed dates). A minimum of 0 or less lets every receipt count, whatever its date; with
// a minimum above 0 a receipt dated after the letter is too young.
bool ReceiptOldEnough(const std::string& receipt_date, const std::string& letter_date,
                      int minimum_days);

}  // namespace zem
