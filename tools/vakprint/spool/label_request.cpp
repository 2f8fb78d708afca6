/*
 * Writes, recognises and parses the labels command. A command is the keyword followed by
 * blank-separated words: the characters and lines of a label, then a grid such as "3x8", then a
 * sheet name that takes the rest of the text. FindLabelRequest looks for this command among the
 * records before a print file's first page or text and reports whether it was given and whether it
 * could be read.
 */
#include "tools/vakprint/spool/label_request.h"

#include <charconv>

#include "format/label_sheets.h"
#include "platform/cp850.h"
#include "tools/vakprint/spool/print_reader.h"

namespace zem::vakprint {
namespace {

// IsLabelCommand requires the keyword to end the text or be followed by a blank, so a longer word
// that starts with it is not taken.
constexpr std::string_view kKeyword = kLabelsCommand;
// Far beyond any label, small enough that cells times labels stay within a page's columns.
constexpr long kLargestCount = 4096;

// The next blank-separated word of `text`, taken off its front.
std::string_view NextWord(std::string_view* text) {
  while (!text->empty() && text->front() == ' ') text->remove_prefix(1);
  // When no blank follows, find returns npos, and the min makes the word the rest of the text.
  const size_t end = std::min(text->find(' '), text->size());
  std::string_view word = text->substr(0, end);
  text->remove_prefix(end);
  return word;
}

bool Count(std::string_view word, long* value) {
  // The whole word must be digits: "12a", "-3" and an empty word all fail, as does anything
  // outside 1 to 4096, an overflow included.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *value);
  return error == std::errc() && end == word.data() + word.size() && *value >= 1 &&
         *value <= kLargestCount;
}

}  // namespace

std::string LabelCommand(const LabelRequest& request) {
  return LabelsCommand(request.characters, request.lines, request.across, request.down,
                       request.sheet);
}

bool IsLabelCommand(std::string_view command) {
  return command.substr(0, kKeyword.size()) == kKeyword &&
         (command.size() == kKeyword.size() || command[kKeyword.size()] == ' ');
}

bool ParseLabelCommand(std::string_view command, LabelRequest* request, std::string* why) {
  *why = "the labels command \"*" + platform::Cp850ToUtf8(command) + "\" ";
  if (!IsLabelCommand(command)) {
    *why += "is not one";
    return false;
  }
  // Example: " 30 5 3x8 A4 sheet " gives 30 characters, 5 lines, 3 across, 8 down and the sheet
  // "A4 sheet", trimmed at both ends.
  command.remove_prefix(kKeyword.size());
  const std::string_view characters = NextWord(&command);
  const std::string_view lines = NextWord(&command);
  const std::string_view grid = NextWord(&command);
  while (!command.empty() && command.front() == ' ') command.remove_prefix(1);
  while (!command.empty() && command.back() == ' ') command.remove_suffix(1);
  // The grid is split at its first 'x'; "3x" fails because the part after it is empty.
  const size_t x = grid.find('x');
  long across = 0;
  long down = 0;
  // The product check keeps a whole row of labels within 4096 characters.
  if (!Count(characters, &request->characters) || !Count(lines, &request->lines) ||
      x == std::string_view::npos || !Count(grid.substr(0, x), &across) ||
      !Count(grid.substr(x + 1), &down) || across * request->characters > kLargestCount) {
    *why += "does not give the characters and lines of a label and the labels across and down";
    return false;
  }
  if (command.empty()) {
    *why += "names no sheet";
    return false;
  }
  // Both counts are at most 4096 here, so they fit an int.
  request->across = static_cast<int>(across);
  request->down = static_cast<int>(down);
  request->sheet.assign(command);
  // Only success clears the message; on failure it keeps the quoted command and the reason.
  why->clear();
  return true;
}

LabelAsk FindLabelRequest(PrintFileReader* print_file) {
  LabelAsk ask;
  PrintRecord record;
  while (print_file->Next(&record)) {
    // The search stops at the first page or text record, so a labels command after them is never
    // seen.
    if (record.kind == PrintRecord::Kind::kPage || record.kind == PrintRecord::Kind::kText) break;
    if (record.kind != PrintRecord::Kind::kCommand || !IsLabelCommand(record.text)) continue;
    ask.asked = true;
    LabelRequest request;
    // Only the first labels command found is read; when it cannot be read, request stays empty and
    // why holds the reason.
    if (ParseLabelCommand(record.text, &request, &ask.why)) ask.request = request;
    break;
  }
  return ask;
}

}  // namespace zem::vakprint
