#pragma once

#include <string>
#include <vector>

namespace zem {

// The small windows the review opens over its list. Each restores what it covered.

// Asks for the end date (blank: none) and the reason of an exclusion of unit `code`. True
// with the packed end date (the zero date when blank) and the reason when the operator
// confirms with Enter on the reason; false for Esc. A date that cannot be a day beeps and is
// asked again.
bool AskExclusion(const std::string& code, std::string& until, std::string& reason);

// Asks whether unit `code` is to be taken back in; true for "S".
bool AskTakeBack(const std::string& code);

// Shows the receipts of unit `code`, one line each, scrolled with the arrows and PgUp/PgDn
// until another key.
void ShowReceipts(const std::string& code, const std::vector<std::string>& lines);

// A problem for the operator, acknowledged with a key.
void TellProblem(const std::string& text);

}  // namespace zem
