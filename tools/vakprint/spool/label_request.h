#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zem::vakprint {

// What a labels print file asks for, in its labels command (format/label_sheets.h) written
// before its first page: the cells of the grid that hold the labels, and the sheet they go on.
struct LabelRequest {
  long characters = 0;
  long lines = 0;
  int across = 0;
  int down = 0;
  std::string sheet;
};

// The command's text without its "*", as the program writes it.
std::string LabelCommand(const LabelRequest& request);

// Whether a command record is the labels command (which sets no printer switch).
bool IsLabelCommand(std::string_view command);

// The request a labels command makes; false, with the reason, when its numbers cannot be read
// or name no label (counts of zero or less, no sheet).
bool ParseLabelCommand(std::string_view command, LabelRequest* request, std::string* why);

// What a print file asks for about labels: nothing (no labels command before its first text or
// page), a request, or a labels command that cannot be read.
struct LabelAsk {
  bool asked = false;
  std::optional<LabelRequest> request;  // when asked and readable
  std::string why;                      // when asked and not readable
};
class PrintFileReader;
LabelAsk FindLabelRequest(PrintFileReader* print_file);

}  // namespace zem::vakprint
