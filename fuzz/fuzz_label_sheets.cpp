// Label sheet template files: whatever a file holds, every sheet read from it can be printed
// on (its labels lie on the paper, none over another), every template is read, refused or
// left out, and a damaged file gives nothing but its error.
#include "format/label_sheets.h"
#include "format/sheet_templates.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const zem::SheetTemplates read = zem::ReadSheetTemplates(xml);
  if (!read.error.empty()) {
    FUZZ_CHECK(read.sheets.empty() && read.refused.empty() && read.equivalents.empty(), read.error);
  }
  for (const zem::LabelSheetSpec& sheet : read.sheets) {
    FUZZ_CHECK(zem::SheetProblem(sheet).empty(), zem::SheetListingLine(sheet));
    // The last label's far corner lies on the paper (within the makers' rounding).
    const zem::LabelOrigin last = zem::LabelAt(sheet, sheet.across * sheet.down - 1);
    FUZZ_CHECK(last.x + sheet.label_width <= sheet.paper_width + 3, zem::SheetListingLine(sheet));
    FUZZ_CHECK(last.y + sheet.label_height <= sheet.paper_height + 3, zem::SheetListingLine(sheet));
    FUZZ_CHECK(sheet.label_width > 0 && sheet.label_height > 0, zem::SheetListingLine(sheet));
  }
  return 0;
}
