#include <algorithm>

#include "format/label_sheets.h"
#include "mailing/label_sheet.h"
#include "mailing/print_file.h"

namespace zem {
namespace {

// A printed label line is cut to this many characters.
constexpr size_t kLabelLineWidth = 96;

}  // namespace

LabelSheet::LabelSheet(const MailingParameters& parameters)
    : width_(static_cast<size_t>(parameters.LabelWidth)),
      lines_per_label_(parameters.LinesPerLabel),
      across_(LabelsAcross(parameters)),
      page_lines_((parameters.LabelsPerPage / across_) * parameters.LinesPerLabel),
      row_width_(parameters.LabelSheetName.empty() ? kLabelLineWidth
                                                   : static_cast<size_t>(across_) * width_) {
  if (!parameters.LabelSheetName.empty()) {
    PrintCommand(LabelsCommand(parameters.LabelWidth, parameters.LinesPerLabel, across_,
                               parameters.LabelsPerPage / across_, parameters.LabelSheetName));
  }
  // The labels of a partly used sheet before the first free one stay blank.
  const int first =
      std::clamp<int>(parameters.FirstLabel, 1, std::max<int>(parameters.LabelsPerPage, 1));
  const std::array<std::string, 5> blank;
  for (int i = 1; i < first; ++i) Add(blank);
}

int LabelSheet::Add(const std::array<std::string, 5>& address) {
  // A row begins on the open page, or on the next one when the last row filled it.
  if (labels_in_row_ == 0) row_page_ = Printing().PagesBegun + (page_open_ ? 0 : 1);
  ++labels_in_row_;
  for (int j = 0; j <= 4; ++j) {
    // Only the lines a label prints take cells: a line past LinesPerLabel would be neither
    // printed nor cleared and would grow with every label of the run.
    if (j >= lines_per_label_) break;
    // Each line's cell of `width` characters is added to the row's line.
    std::string& row = lines_[static_cast<size_t>(j)];
    if (j == 4) {
      // Address line 3 is right-aligned, ending 7 blanks before the edge of the label (when
      // the label is narrower, the line loses its start).
      const std::string_view line = address[4];
      const std::string_view text = line.substr(0, line.find_last_not_of(' ') + 1);
      const size_t shown = std::min(text.size() + 7, width_);
      row.append(width_ - shown, ' ');
      const size_t text_shown = shown > 7 ? shown - 7 : 0;
      row.append(text.substr(text.size() - text_shown));
      row.append(shown - text_shown, ' ');
    } else {
      const std::string& text = address[static_cast<size_t>(j)];
      const size_t shown = std::min(width_, text.size());
      row.append(text, 0, shown);
      row.append(width_ - shown, ' ');
    }
  }
  const int page = row_page_;
  if (labels_in_row_ == across_) PrintRow();
  return page;
}

void LabelSheet::Finish() {
  if (labels_in_row_ != 0) PrintRow();
}

void LabelSheet::PrintRow() {
  if (!page_open_) {
    page_open_ = true;
    BeginPage(page_lines_);
    PrintCommand("@e");
  }
  for (int i = 0; i < lines_per_label_; ++i) {
    std::string& row = lines_[static_cast<size_t>(i)];
    const std::string_view line = std::string_view(row).substr(0, std::min(row.size(), row_width_));
    for (size_t c = 1; c <= row_width_; c += width_) {
      PrintText(static_cast<int>(c), c - 1 < line.size() ? line.substr(c - 1, width_) : "", 0);
    }
    PrintText(0, "", 1);
    row.clear();
  }
  labels_in_row_ = 0;
  page_open_ = Printing().CurrentLine > 0 && Printing().CurrentLine < page_lines_;
}

}  // namespace zem
