#pragma once

#include <array>
#include <string>

#include "mailing/mailing_parameters.h"

namespace zem {

// Address labels printed across a sheet into the open print file: each kept unit's address
// becomes the next label of a row; a full row is printed line by line, a page beginning
// whenever the previous one is full. On a named sheet of labels the print file begins with
// the labels command that names it, and its rows are as wide as its labels across.
class LabelSheet {
 public:
  explicit LabelSheet(const MailingParameters& parameters);

  // Adds the address lines DES0 to DES4 as the next label of the row and prints the row when
  // it is full. Returns the page of the print file the label is printed on.
  int Add(const std::array<std::string, 5>& address);
  // Prints the pending row (one label short of full), if any.
  void Finish();

  int LabelsInRow() const { return labels_in_row_; }
  int PageLines() const { return page_lines_; }
  const std::string& Line(int i) const { return lines_[static_cast<size_t>(i)]; }

 private:
  void PrintRow();

  size_t width_;
  int lines_per_label_;
  int across_;
  int page_lines_;
  size_t row_width_;  // a printed label line is cut to this many characters
  std::array<std::string, kLabelLines> lines_;
  int labels_in_row_ = 0;
  bool page_open_ = false;
  int row_page_ = 0;  // the page the pending row goes on
};

}  // namespace zem
