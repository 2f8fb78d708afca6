/*
 * Decides whether a receipt has reached a minimum age by a letter's date.
 */
#include "mailing/receipt_age.h"

#include "format/dates.h"

namespace zem {

bool ReceiptOldEnough(const std::string& receipt_date, const std::string& letter_date,
                      int minimum_days) {
  if (minimum_days <= 0) return true;
  // Ruled out before DateDiff, so DateDiff is only asked about receipts not later than the letter.
  if (receipt_date > letter_date) return false;
  return DateDiff(receipt_date, letter_date, "D") >= minimum_days;
}

}  // namespace zem
