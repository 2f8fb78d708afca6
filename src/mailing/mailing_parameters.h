#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zem {

// What the operator asks for on the parameter screen (or an unattended run's parameter file).
// Codes are packed digits: FirstCode and LastCode are property (2 bytes) then unit (2 bytes);
// LetterDate is a packed date (4 bytes).
struct MailingParameters {
  std::string LetterDate;
  std::string TemplateName;
  std::string FirstCode;
  std::string LastCode;
  std::string StateSelector = "T";  // "T" selects states "P" and "D"
  int16_t MinCount = 1;
  int16_t MaxCount = 99;
  double MinTotal = 1;  // hundredths
  double MaxTotal = 2000000000;
  std::string OutputKind = "C";  // "C" letters, anything else address labels
  int16_t LabelWidth = 45;
  int16_t LinesPerLabel = 9;
  int16_t LabelsPerPage = 16;
  int16_t LabelsAcross = 2;
  // The sheet of labels the installation names ([Etiquetes] Full of the user file): its labels
  // across and down make LabelsAcross and LabelsPerPage. Empty: the spooler's grid.
  std::string LabelSheetName;
  // The label the run begins at on its first page (1 the top left one, across first), so that
  // a sheet already partly used is used up; the labels before it stay blank.
  int16_t FirstLabel = 1;
  // The proposal is shown for a review before anything is produced (a form field of its own;
  // a form without it never reviews).
  bool Review = false;
  // Receipts count only when at least this many days old on the letter date (0: all count).
  int16_t MinimumAge = 0;
  // Each unit gets the template of its dunning level (from the user file) instead of
  // TemplateName, which then serves only units whose level has none.
  bool TemplateByLevel = false;
  // Only units at this dunning level or above get a letter or label.
  int16_t MinimumLevel = 1;

  bool Letters() const { return OutputKind == "C"; }
};

// The label line buffer has this many lines.
constexpr int kLabelLines = 100;

// Labels side by side (always 2 from the parameter screen; never 0, which would divide by 0).
int LabelsAcross(const MailingParameters& parameters);

// Why label parameters cannot be used (a width of 0 or less makes the label columns endless,
// more than 100 lines per label overrun the label buffer, less than a row of labels per page
// leaves a page without lines, more than 32767 lines a page cannot be counted, a first label past
// the page's would begin the run elsewhere), as a message for the operator in code page 850; empty
// when they are fine or the output is letters.
std::string LabelParameterProblem(const MailingParameters& parameters);

// Whether a receipt in state `state` is selected by `selector` ("T": "P" and "D").
bool ReceiptSelected(char state, const std::string& selector);
// The same with the selector's trailing blanks already trimmed (once for a whole scan).
bool StateSelected(char state, std::string_view wanted);

}  // namespace zem
