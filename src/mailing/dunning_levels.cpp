/*
 * Reads the per-level templates from the user file and works out a unit's level from the letters
 * logged since its oldest receipt in the run.
 */
#include "mailing/dunning_levels.h"

#include <algorithm>

#include "format/config_file.h"
#include "format/text_utils.h"

namespace zem {

// Scans from the top down; with templates only at [0] and [2], the answer is 3.
int LevelTemplates::Highest() const {
  for (size_t i = ByLevel.size(); i-- > 0;) {
    if (!ByLevel[i].empty()) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string LevelTemplates::ForLevel(int level) const {
  // Level 7 with those templates gets the template at [2]; a level of 0 or below gets none.
  for (int i = std::min<int>(level, static_cast<int>(ByLevel.size())); i >= 1; --i) {
    if (!ByLevel[static_cast<size_t>(i) - 1].empty()) return ByLevel[static_cast<size_t>(i) - 1];
  }
  return {};
}

LevelTemplates ReadLevelTemplates(const std::string& user_file, const std::string& language) {
  const bool own_language = language == "SPA" || language == "GLG" || language == "OCI";
  LevelTemplates templates;
  // Always kHighestLevel entries are pushed, empty ones included, so ByLevel's index stays level -
  // 1.
  for (int level = 1; level <= kHighestLevel; ++level) {
    const std::string key = "Nivell" + std::to_string(level);
    std::string name;
    if (own_language) name = TrimBlanks(ReadConfigValue(user_file, "Reclamacions", key + language));
    if (name.empty()) name = TrimBlanks(ReadConfigValue(user_file, "Reclamacions", key));
    templates.ByLevel.push_back(name);
  }
  return templates;
}

LetterHistory HistorySince(const std::vector<LoggedLetter>& logged,
                           const std::string& oldest_receipt_date) {
  LetterHistory history;
  for (const LoggedLetter& letter : logged) {
    // Dates compare as packed strings, and an empty oldest date lets every logged letter count.
    if (!letter.IsLetter() || letter.LetterDate < oldest_receipt_date) continue;
    history.Dates.push_back(letter.LetterDate);
  }
  std::sort(history.Dates.begin(), history.Dates.end());
  history.Sent = static_cast<int>(history.Dates.size());
  return history;
}

int DunningLevel(const LetterHistory& history, int highest) {
  const int level = 1 + history.Sent;
  return highest > 0 ? std::min(level, highest) : level;
}

}  // namespace zem
