#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "mailing/dunning_levels.h"
#include "mailing/selected_unit.h"

namespace zem {

// The merge data entries that tell a letter about the unit's earlier letters and its debt,
// written after RELPEN (a template that names none of them gets none, so its letters print as
// before):
//   NIVELL     the letter's level ("1", "2", ...)
//   CARTAANT   the date of the previous letter about the debt (short form), empty when none
//   NUMCARTES  the number of letters already sent about it ("ZZZ9", as NUMREB)
//   RELCARTES  their dates: the byte 1, then 10 blanks before every sixth date from the first,
//              each date in a column of 11, CR LF after every sixth (as RELPEN lists receipts)
//   TOTLLETRES the total of the selected receipts in words, units and cents
// Added to the end of `values`.
// Their names: a letter gets them only when its template names one of them.
inline constexpr std::array<std::string_view, 5> kHistoryEntryNames{
    "NIVELL", "CARTAANT", "NUMCARTES", "RELCARTES", "TOTLLETRES"};

void AppendHistoryValues(std::vector<MergeValue>& values, int level, const LetterHistory& history,
                         double total);

}  // namespace zem
