/*
 * Fits label text to a sheet of labels and draws each page's text grid onto it. FitLabelText runs
 * once, in the constructor, and picks a font size and offsets shared by every label. AddPage cuts
 * each row into pieces the width of a label, maps each piece to a label position (across first),
 * and passes it to DrawLabelLine. DrawLabelLine clips the piece to what fits and draws it through
 * the PdfRenderer. cut_lines_ counts every piece that was left out or shortened.
 */
#include "tools/vakprint/spool/label_layout.h"

#include <algorithm>
#include <cmath>

namespace zem::vakprint {

LabelTextFit FitLabelText(const LabelSheetSpec& sheet, const LabelRequest& request, double advance,
                          double ascent) {
  LabelTextFit fit;
  // The inset is capped at a sixth of the label's smaller side; for a 60 by 24 point label that
  // cap is 4, whatever the padding or margin.
  fit.inset = std::min(std::max(kLabelPadding, sheet.inner_margin),
                       std::min(sheet.label_width, sheet.label_height) / 6);
  const double box_width = sheet.label_width - 2 * fit.inset;
  const double box_height = sheet.label_height - 2 * fit.inset;
  // Counts below 1 are raised to 1, so the divisions below never divide by zero.
  const double characters = static_cast<double>(std::max(request.characters, 1L));
  const double lines = static_cast<double>(std::max(request.lines, 1L));
  // Example: box 100 wide and 50 high, 20 characters, advance 0.6, 4 lines: 100/12 = 8.33 and 50/5
  // = 10, so the size is 8.33.
  fit.size = std::min({box_width / (characters * advance), box_height / (lines * kLabelLineSpacing),
                       kLargestLabelSize});
  // Raising the size to the smallest allowed can overflow the box; the columns and lines below
  // then shrink to what fits.
  fit.size = std::max(fit.size, kSmallestLabelSize);
  fit.cell = fit.size * advance;
  fit.line_height = fit.size * kLabelLineSpacing;
  // A hair of room for the rounding of positions in the PDF.
  fit.columns =
      std::min(request.characters, static_cast<long>(std::floor(box_width / fit.cell + 1e-6)));
  fit.lines =
      std::min(request.lines, static_cast<long>(std::floor(box_height / fit.line_height + 1e-6)));
  // The block of lines stands in the middle of the label's height.
  const double block = static_cast<double>(fit.lines) * fit.line_height;
  // The leftover height is split evenly above and below the block: inset 4, box 50, 4 lines of
  // 10.41 leave 8.33, so the first line's top is at 8.17, and the ascent then moves down to the
  // baseline.
  fit.first_baseline = fit.inset + (box_height - block) / 2 + ascent * fit.size;
  return fit;
}

LabelSheetPrinter::LabelSheetPrinter(PdfRenderer* pdf, const LabelSheetSpec& sheet,
                                     const LabelRequest& request, bool outlines)
    : pdf_(pdf),
      sheet_(sheet),
      request_(request),
      outlines_(outlines),
      fit_(FitLabelText(sheet, request, pdf->advance(), pdf->ascent())) {}

bool LabelSheetPrinter::AddPage(const Page& page) {
  // Nothing is drawn when the renderer is not ready, and the page counts as failed.
  if (!pdf_->ready()) return false;
  if (outlines_) {
    // Outlines go round every position on the sheet, including labels that stay empty.
    for (int position = 0; position < sheet_.across * sheet_.down; ++position) {
      const LabelOrigin at = LabelAt(sheet_, position);
      pdf_->DrawOutline(at.x, at.y, sheet_.label_width, sheet_.label_height);
    }
  }
  const size_t width = static_cast<size_t>(request_.characters);
  Row piece;
  for (const Row& row : page.rows) {
    const long label_row = row.line / request_.lines;
    const long line = row.line % request_.lines;
    for (size_t from = 0, column = 0; from < row.bytes.size(); from += width, ++column) {
      // A last piece shorter than a label's width is taken as it is; assign stops at the row's
      // end.
      piece.bytes.assign(row.bytes, from, width);
      piece.styles.assign(row.styles, from, width);
      const size_t end = piece.bytes.find_last_not_of(' ');
      // Pieces that are all blank are skipped and do not count as cut.
      if (end == std::string::npos) continue;
      // Text beyond the labels of the sheet has no label to go on.
      if (column >= static_cast<size_t>(sheet_.across) || label_row >= sheet_.down) {
        ++cut_lines_;
        continue;
      }
      piece.bytes.resize(end + 1);
      piece.styles.resize(end + 1);
      // Positions run across first: label row 2 on a sheet 3 across, column 1, gives position 7.
      DrawLabelLine(static_cast<int>(label_row * sheet_.across + static_cast<long>(column)), line,
                    piece);
    }
  }
  return pdf_->EndPage();
}

void LabelSheetPrinter::DrawLabelLine(int position, long line, const Row& text) {
  // A line below the lines that fit is dropped whole and counted once.
  if (line >= fit_.lines) {
    ++cut_lines_;
    return;
  }
  Row shown = text;
  // A line is shortened to the columns that fit and counted once as cut.
  if (static_cast<long>(shown.bytes.size()) > fit_.columns) {
    ++cut_lines_;
    shown.bytes.resize(static_cast<size_t>(fit_.columns));
    shown.styles.resize(static_cast<size_t>(fit_.columns));
  }
  const LabelOrigin at = LabelAt(sheet_, position);
  // Offsets are measured down from the label's top-left corner: the text starts at the inset, and
  // each line's baseline falls one line height below the previous one.
  pdf_->DrawRowAt(shown, at.x + fit_.inset,
                  at.y + fit_.first_baseline + static_cast<double>(line) * fit_.line_height,
                  fit_.cell, fit_.size);
}

}  // namespace zem::vakprint
