/*
 * Reads the sheet name from the user file, looks up its layout in the catalogue, and then copies
 * that choice into a labels run's parameters.
 */
#include "mailing/label_sheet_choice.h"

#include "format/config_file.h"
#include "format/text_utils.h"

namespace zem {

LabelSheetChoice ChooseLabelSheet(const std::string& user_file, const SheetSources& sources) {
  LabelSheetChoice choice;
  choice.name = TrimBlanks(ReadConfigValue(user_file, "Etiquetes", "Full"));
  if (choice.name.empty()) return choice;
  const SheetCatalogue catalogue = LoadSheetCatalogue(sources);
  if (const LabelSheetSpec* sheet = catalogue.Find(choice.name)) {
    choice.across = sheet->across;
    choice.down = sheet->down;
  }
  return choice;
}

void ApplyLabelSheet(const LabelSheetChoice& choice, MailingParameters& parameters) {
  if (parameters.Letters() || choice.name.empty()) return;
  parameters.LabelSheetName = choice.name;
  // A named sheet the catalogue lacks sets only the name and keeps the run's own counts.
  if (!choice.known()) return;
  parameters.LabelsAcross = static_cast<int16_t>(choice.across);
  // Two across and eight down, for example, give 16 labels to a page.
  parameters.LabelsPerPage = static_cast<int16_t>(choice.across * choice.down);
}

}  // namespace zem
