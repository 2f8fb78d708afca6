/*
 * Appends five merge values about a unit's earlier letters and its debt total to the end of
 * values, in a fixed order.
 */
#include "mailing/history_entries.h"

#include <string>

#include "format/dates.h"
#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "mailing/amount_in_words.h"

namespace zem {
namespace {

constexpr int kDatesPerLine = 6;

std::string ShortDate(const std::string& date) {
  return TrimBlanks(FormatDate(date, 0, "dma"));
}

}  // namespace

void AppendHistoryValues(std::vector<MergeValue>& values, int level, const LetterHistory& history,
                         double total) {
  values.push_back({"NIVELL", std::to_string(level)});
  const std::string previous = history.PreviousDate();
  values.push_back({"CARTAANT", previous.empty() ? std::string() : ShortDate(previous)});
  values.push_back({"NUMCARTES", FormatMask("ZZZ9", history.Sent)});
  // Seven dates, for example, give byte 1, then 10 blanks, six columns of 11, CR LF, 10 blanks and
  // the seventh date; no CR LF follows the last date.
  std::string list = "\x01";
  for (size_t i = 0; i < history.Dates.size(); ++i) {
    if (i % kDatesPerLine == 0) list.append(10, ' ');
    std::string date = ShortDate(history.Dates[i]);
    // Shorter dates are padded to the column, and longer ones are kept whole.
    if (date.size() < 11) date.resize(11, ' ');
    list += date;
    if (i % kDatesPerLine == kDatesPerLine - 1 && i + 1 < history.Dates.size()) list += "\r\n";
  }
  values.push_back({"RELCARTES", std::move(list)});
  values.push_back({"TOTLLETRES", AmountInWords(total, "")});
}

}  // namespace zem
