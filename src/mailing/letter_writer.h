#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "format/edit_mask.h"
#include "mailing/merge_table.h"
#include "mailing/selected_unit.h"
#include "mailing/template_merge.h"
#include "platform/files.h"

namespace zem {

// Where a run's problems go (a text for the operator, code page 850).
using ProblemReporter = std::function<void(const std::string& text)>;

// The letters of one run: for each unit its merge data file (work directory + "merge.tmp"),
// rewritten in place from letter to letter, and the template merged from it into the open
// print file through the run's merge engine. The file stays open for the run and is closed by
// Close (or on destruction).
class LetterWriter {
 public:
  LetterWriter(const std::array<std::string, 8>& letterhead, const std::string& letter_date,
               MergeEngine& merge, ProblemReporter tell);
  ~LetterWriter();
  LetterWriter(const LetterWriter&) = delete;
  LetterWriter& operator=(const LetterWriter&) = delete;

  // Writes the unit's merge data file and merges `template_name` into a letter. False when the
  // letter could not be produced (the merge data file or a template could not be used); the
  // problem has gone to the reporter.
  bool Write(const SelectedUnit& unit, std::string_view template_name);
  // Closes the merge data file, if it is open.
  void Close();
  bool MergeFileOpen() const { return file_ != nullptr; }

 private:
  // The entries of the letterhead and of the letter date (MEM1-MEM8, FEC0-FEC4), the same for
  // every letter of the run, and the masks of the letters' amounts.
  std::string heading_;
  AmountFormatter amounts_;
  MergeEngine& merge_;
  ProblemReporter tell_;
  std::unique_ptr<platform::RewrittenFile> file_;
  platform::FileSystem* file_system_ = nullptr;
  std::string path_;
  // The room of each letter's merge data bytes, and the table the template reads them
  // through, reused from letter to letter.
  std::string room_;
  MergeTable table_;
};

}  // namespace zem
