#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "format/label_sheets.h"

namespace zem {

// What one gLabels template file ("Glabels-templates" XML) holds for address labels.
struct SheetTemplates {
  // A product its maker sells as the same sheet as another of its products.
  struct Equivalent {
    std::string maker;
    std::string product;
    std::string same_as;
  };
  bool template_file = false;  // the root element is "Glabels-templates"
  std::string error;           // the file cannot be read at all (damaged XML), in words
  std::vector<LabelSheetSpec> sheets;
  std::vector<Equivalent> equivalents;
  std::vector<std::string> refused;      // "Maker product: why" for a template at fault
  std::vector<std::string> unsupported;  // "Maker product: why" for round labels and the like
};

// Reads the rectangular-label templates of a template file: every "Template" with one
// "Label-rectangle" holding one "Layout" grid becomes a sheet (a "Markup-margin" gives its
// inner margin); its paper is a named gLabels paper ("A4", "US-Letter", …) or "Other" with its
// own width and height. A template at fault (a length that cannot be read, a paper that is not
// known, sizes of zero or less, labels that do not fit on the paper) is refused with the
// reason. A file that is not a template file gives nothing and no error; damaged XML gives
// the error and nothing else.
SheetTemplates ReadSheetTemplates(std::string_view xml);

// A gLabels length: a number with a unit ("pt", "in", "mm", "cm", "pc"; points without one),
// in points. False when it is not one.
bool ParseSheetLength(std::string_view text, double* points);

}  // namespace zem
