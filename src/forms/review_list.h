#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "format/edit_mask.h"

namespace zem {

// The review of a run's proposal before anything is printed: one line per unit the run would
// write to, scrolled as the pick lists are, where the operator leaves units out of this run or
// out of the runs until a date, and then has the rest produced (Enter) or goes back (Esc).

// The longest reason an exclusion keeps.
constexpr size_t kReviewReasonLength = 40;

struct ProposalLine {
  std::string Unit;           // packed unit code, 4 bytes
  std::string Owner;          // the owner's name as the units file holds it
  int Count = 0;              // selected receipts
  double Total = 0;           // their total, hundredths
  int Level = 0;              // the letter's level; 0 when no letter log says
  std::string LastLetter;     // packed date of the last letter; empty or zero when none is known
  bool LeftOut = false;       // left out of this run in the review
  bool Excluded = false;      // kept out by a stored exclusion
  std::string ExcludedUntil;  // its end date (packed; zero: none) and reason
  std::string ExcludedReason;
};

// Whether the line's unit gets its letter or label.
inline bool WillBeSent(const ProposalLine& line) {
  return !line.LeftOut && !line.Excluded;
}

// What the review asks of the run behind it. Messages come back in the operator's language;
// an empty one means done.
struct ReviewActions {
  // The unit's selected receipts, one display line each.
  std::function<std::vector<std::string>(const ProposalLine&)> Receipts;
  // Stores an exclusion of the line's unit until `until` (packed date; zero: no end) with
  // `reason`; on success the line is marked excluded.
  std::function<std::string(ProposalLine&, const std::string& until, const std::string& reason)>
      Exclude;
  // Takes the line's unit back in: its exclusion goes.
  std::function<std::string(ProposalLine&)> TakeBack;
};

// Runs the review over `lines` (kept in the caller's order) in a window over the whole screen,
// which is restored afterwards. With `with_log` the lines show the level and the date of the
// last letter. True when the operator asked for the output (Enter), false for Esc.
bool RunReviewList(std::vector<ProposalLine>& lines, bool with_log, const ReviewActions& actions);

// The text of one line as the list shows it: a mark (blank sent, "-" left out, "X" excluded),
// the code as property.unit, the owner, the count, the total and, with `with_log`, the level
// and the date of the last letter.
std::string ReviewLineText(const ProposalLine& line, bool with_log);
// The same, the numbers shown through the list's own `amounts`.
std::string ReviewLineText(const ProposalLine& line, bool with_log, AmountFormatter& amounts);

// The foot line: how many units will be sent (`sent`) of how many (`all`), and their total.
std::string ReviewFootText(int sent, int all, double total);
std::string ReviewFootText(int sent, int all, double total, AmountFormatter& amounts);

}  // namespace zem
