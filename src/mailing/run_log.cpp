/*
 * Turns a run's entries into letter-log records stamped with the run's date, time, letter date,
 * device and operator. It writes them through the log with callbacks that keep or drop the print
 * file's archive copy under the run number the log assigns. It also finds the operator's account
 * and words the message for a run that could not be logged.
 */
#include "mailing/run_log.h"

#include "format/dates.h"
#include "mailing/run_archive.h"
#include "platform/services.h"
#include "startup/catalogue.h"

namespace zem {
namespace {

// Zero-pads year, month and day to 4, 2 and 2 digits before packing; for example year 5, month 3,
// day 7 gives "00050307".
std::string PackedDate(const platform::CalendarDate& date) {
  auto digits = [](int value, size_t width) {
    std::string text = std::to_string(value);
    // Only pads: a value already wider than `width` is kept whole, which would lengthen the digit
    // string.
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
  };
  return PackDigits(digits(date.year, 4) + digits(date.month, 2) + digits(date.day, 2));
}

}  // namespace

RunLogResult LogRun(LetterLog& log, platform::FileSystem& files, const RunLogContext& context,
                    const std::vector<RunLogEntry>& entries) {
  std::vector<LoggedLetter> letters;
  letters.reserve(entries.size());
  const std::string run_date = PackedDate(context.Moment.date);
  // Time as the number HHMMSS; for example 14:05:09 gives 140509.
  const int32_t run_time =
      context.Moment.hour * 10000 + context.Moment.minute * 100 + context.Moment.second;
  for (const RunLogEntry& entry : entries) {
    LoggedLetter letter;
    letter.UnitCode = entry.UnitCode;
    letter.LetterDate = context.LetterDate;
    letter.RunDate = run_date;
    letter.RunTime = run_time;
    letter.Level = entry.Level;
    letter.Template = entry.Template;
    letter.ReceiptCount = entry.ReceiptCount;
    letter.Total = entry.Total;
    letter.FirstPage = entry.FirstPage;
    letter.Device = context.Device;
    letter.Operator = context.Operator;
    letter.ReceiptKeys = ReceiptKeysText(entry.ReceiptKeys);
    letters.push_back(std::move(letter));
  }
  RunLogResult result;
  // Both callbacks capture `result` and `files` by reference, so KeepRunOutput's error text lands
  // in result.Reason. WriteRun decides when each callback is called and with which run number.
  RunOutputKeeper keeper{[&](int32_t run) {
                           return KeepRunOutput(files, context.PrintFile, context.Root, run,
                                                &result.Reason);
                         },
                         [&](int32_t run) { DropRunOutput(files, context.Root, run); }};
  result.Status = log.WriteRun(letters, keeper, &result.Run);
  // A failed write reports run 0, so no caller shows a number under which nothing was kept.
  if (result.Status != 0) result.Run = 0;
  return result;
}

std::string OperatorAccount() {
  // The first variable set to a non-empty value wins, in this order.
  for (const char* name : {"USER", "LOGNAME", "USERNAME"}) {
    const std::string value = platform::Env().Get(name);
    if (!value.empty()) return value;
  }
  // Started without a login's variables (a service, a bare cron line): the account itself.
  return platform::ProcessAccountName();
}

std::string RunNotLoggedMessage(const RunLogResult& result) {
  std::string text = Translate("NO S'HA POGUT DESAR EL REGISTRE DE CARTES") + " (" +
                     std::to_string(result.Status) + ")";
  // The reason is present only when keeping the print file failed, giving "...(status): path:
  // error".
  if (!result.Reason.empty()) text += ": " + result.Reason;
  return text;
}

}  // namespace zem
