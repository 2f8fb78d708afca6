#pragma once

#include <string>
#include <vector>

#include "mailing/letter_log_record.h"

namespace zem {

// Dunning levels: a unit's first letter about a debt is level 1, the next one level 2, and so
// on, each level with a template of its own configured by the installation in the user file
// (root + "Nera.ini"):
//
//   [Reclamacions]
//   Nivell1=RECCAT        ; the template of level 1 (Catalan, and any language without its own)
//   Nivell1SPA=RECCAS     ; the same level for a session in Spanish; GLG and OCI likewise
//   Nivell2=RECCAT2
//   Nivell3=RECCAT3
//
// Levels 1 to kHighestLevel may be configured. The highest level with a template (in the
// session's language or the common one) is the highest level: every later letter stays at it.
// A level below it without a template of its own uses the nearest lower one that has one.
constexpr int kHighestLevel = 9;

struct LevelTemplates {
  std::vector<std::string> ByLevel;  // [0] is level 1; empty where none is configured

  // The highest configured level; 0 when none is configured.
  int Highest() const;
  // The template for `level` (levels above the highest take the highest's); empty when no level
  // up to it has one.
  std::string ForLevel(int level) const;
};

// The templates configured in `user_file` for a session in `language` ("SPA", "GLG", "OCI";
// anything else reads only the common keys).
LevelTemplates ReadLevelTemplates(const std::string& user_file, const std::string& language);

// What the log says about a unit's current debt: the letters (not labels) logged for it with a
// letter date on or after the date of its oldest receipt selected in this run.
struct LetterHistory {
  int Sent = 0;
  std::vector<std::string> Dates;  // their letter dates (packed), oldest first
  // The latest of them; empty when none.
  std::string PreviousDate() const { return Dates.empty() ? std::string() : Dates.back(); }
};
LetterHistory HistorySince(const std::vector<LoggedLetter>& logged,
                           const std::string& oldest_receipt_date);

// 1 + the letters already sent about the debt, no higher than `highest` (when it is above 0).
int DunningLevel(const LetterHistory& history, int highest);

}  // namespace zem
