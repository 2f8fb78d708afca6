#pragma once

#include "format/label_sheets.h"
#include "tools/vakprint/spool/label_request.h"
#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/pdf_render.h"

namespace zem::vakprint {

// Where the text of every label goes: the same for each label of a sheet, from its top left
// corner, in points.
struct LabelTextFit {
  double size = 0;            // font size
  double cell = 0;            // width of one character
  double line_height = 0;     // from one baseline to the next
  double inset = 0;           // from the label's left edge to the text
  double first_baseline = 0;  // from the label's top edge
  long columns = 0;           // characters of a line that fit
  long lines = 0;             // lines that fit
};

// Text in a label keeps this far from its edges at the least, more where the maker says so.
constexpr double kLabelPadding = 1.5 * kPointsPerMm;
// Lines of the font size 1 are this far apart: room for the ascent and descent of every glyph.
constexpr double kLabelLineSpacing = 1.25;
// Address labels are read at arm's length: no smaller, no larger than this.
constexpr double kSmallestLabelSize = 6;
constexpr double kLargestLabelSize = 12;

// The largest size (within the bounds above) at which `request.characters` characters and
// `request.lines` lines fit inside the label with its padding; where even the smallest size
// does not fit them, the characters and lines that do. `advance` and `ascent` are the font's,
// for a size of 1.
LabelTextFit FitLabelText(const LabelSheetSpec& sheet, const LabelRequest& request, double advance,
                          double ascent);

// Lays each page's labels out on the sheet: the page's grid is cut into cells of the request's
// characters and lines, and the text of each cell is drawn inside the label at its place on
// the sheet (across first). Text that would cross the label's edge is cut.
class LabelSheetPrinter : public PageSink {
 public:
  // `outlines` draws each label's edge too (a trial print on plain paper, or a picture).
  LabelSheetPrinter(PdfRenderer* pdf, const LabelSheetSpec& sheet, const LabelRequest& request,
                    bool outlines);
  bool AddPage(const Page& page) override;
  // Label lines that were cut, or left out, because they did not fit their label.
  long cut_lines() const { return cut_lines_; }

 private:
  void DrawLabelLine(int position, long line, const Row& text);

  PdfRenderer* pdf_;
  LabelSheetSpec sheet_;
  LabelRequest request_;
  bool outlines_;
  LabelTextFit fit_;
  long cut_lines_ = 0;
};

}  // namespace zem::vakprint
