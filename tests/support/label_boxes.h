#pragma once

#include <string>
#include <vector>

#include "format/label_sheets.h"

namespace zem::testing {

// A word of a PDF as `pdftotext -bbox` finds it, in points from the page's top left corner.
struct PdfWord {
  int page = 0;  // from 0
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;  // UTF-8
};

// The words of a PDF and its page count, read with poppler's pdftotext and pdfinfo.
struct PdfWords {
  int pages = 0;
  std::vector<PdfWord> words;
};
PdfWords ReadPdfWords(const std::string& pdf_path);

// Checks that the labels of a run landed on their sheet: label i's words (its lines split at
// blanks, UTF-8) lie inside the rectangle of position first + i of the sheets (from 0, across
// first, a new sheet after the last position), in reading order, nothing else is printed, and
// the PDF has as many pages as the labels fill. Every fault found, one a line; empty when none.
std::string LabelsLandOnSheet(const PdfWords& pdf, const LabelSheetSpec& sheet,
                              const std::vector<std::vector<std::string>>& labels, int first);

}  // namespace zem::testing
