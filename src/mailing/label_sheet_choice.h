#pragma once

#include <string>

#include "format/label_sheets.h"
#include "mailing/mailing_parameters.h"

namespace zem {

// The sheet of labels the installation prints its labels on: the user file's (root +
// "Nera.ini") section "Etiquetes", key "Full" ("Full=Avery L7163"). Without one, labels print
// two across on the spooler's grid, as they always have.
struct LabelSheetChoice {
  std::string name;  // as the user file writes it; empty when none is named
  int across = 2;    // labels side by side
  int down = 0;      // rows of labels to a sheet; 0 when no usable sheet is named
  // Whether the catalogue holds the named sheet: the run then lays its labels out as the sheet
  // has them. A named sheet it does not hold (or refuses) still goes to the spooler by name,
  // which prints the labels on the grid and says why.
  bool known() const { return down > 0; }
};

LabelSheetChoice ChooseLabelSheet(const std::string& user_file, const SheetSources& sources);

// A labels run on the chosen sheet: its name, and its labels across and to a page when the
// catalogue holds it. Letters, and runs without a sheet, are left as they are.
void ApplyLabelSheet(const LabelSheetChoice& choice, MailingParameters& parameters);

}  // namespace zem
