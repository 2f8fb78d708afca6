#include "forms/review_list.h"

#include <algorithm>

#include "format/dates.h"
#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "forms/review_prompts.h"
#include "platform/services.h"
#include "screen/guards.h"
#include "screen/help.h"
#include "screen/keyboard.h"
#include "screen/windows.h"
#include "startup/catalogue.h"
#include "startup/session.h"

namespace zem {
namespace {

constexpr int kHorizontalStep = 8;
constexpr char kTopLeft = '\xc9';
constexpr char kTopRight = '\xbb';
constexpr char kDouble = '\xcd';
constexpr char kSingle = '\xc4';
constexpr char kMoreLeft = '\x11';
constexpr char kMoreRight = '\x10';
// Rows under the list inside the frame: a rule, the highlighted line's state, the foot line
// and the keys.
constexpr int kFootRows = 4;

// Where the columns of a line start (from 1) and how wide they are.
constexpr size_t kCodeColumn = 3;
constexpr size_t kOwnerColumn = 11;
constexpr size_t kOwnerWidth = 30;
constexpr size_t kCountColumn = 42;
constexpr size_t kTotalColumn = 46;
constexpr size_t kTotalWidth = 13;
constexpr size_t kLevelColumn = 60;
constexpr size_t kLastLetterColumn = 63;

const char* const kCountMask = "ZZ9";
const char* const kTotalMask = "Z,ZZZ,ZZZ,ZZ9";

// The last three digits of the property and of the unit number: 012.003.
std::string CodeText(const std::string& unit) {
  const std::string digits = UnpackDigits(unit);
  if (digits.size() < 8) return digits;
  return digits.substr(1, 3) + "." + digits.substr(5, 3);
}

void PutAt(std::string& line, size_t column, const std::string& text) {
  if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
  line.replace(column - 1, text.size(), text);
}

// A column title put into a heading: its blanks become "_", drawn as blanks.
void PutTitle(std::string& heading, size_t column, const std::string& title) {
  std::string text = "_" + title + "_";
  std::replace(text.begin(), text.end(), ' ', '_');
  PutAt(heading, column - 1, text);
}

bool KnownDate(const std::string& date) {
  return date.size() == 4 && date != ZeroDate();
}

// The help topic of the review in the session's language: REVIS + the language code.
std::string HelpTopic() {
  const std::string& language = Session().Language;
  const bool known = language == "SPA" || language == "GLG" || language == "OCI";
  return std::string("REVIS") + (known ? language : "CAT");
}

class ReviewWindow {
 public:
  ReviewWindow(std::vector<ProposalLine>& lines, bool with_log, const ReviewActions& actions)
      : lines_(lines),
        with_log_(with_log),
        actions_(actions),
        height_(ScreenRows() - 3 - kFootRows),
        width_(ScreenColumns() - 2) {
    for (const ProposalLine& line : lines_) Count(line, 1);
  }

  bool Run() {
    DrawAll();
    for (;;) {
      DrawLine(current_, "u");
      int16_t key = 0, row = 0, column = 0;
      const bool click = NextEvent(key, row, column);
      DrawLine(current_, "h");
      if (click) {
        Click(row, column);
        continue;
      }
      switch (key) {
        case keys::kLeft:
          if (offset_ > 1) Shift(-kHorizontalStep);
          break;
        case keys::kRight:
          if (offset_ <= widest_) Shift(kHorizontalStep);
          break;
        case keys::kUp:
          MoveTo(current_ - 1);
          break;
        case keys::kDown:
          MoveTo(current_ + 1);
          break;
        case keys::kPgUp:
          if (top_ > 0) Page(-height_);
          break;
        case keys::kPgDn:
          if (top_ + height_ < Size()) Page(height_);
          break;
        case keys::kSpace:
          Toggle();
          break;
        case keys::kF1:
          ShowHelp(HelpTopic());
          break;
        case keys::kF3:
          if (Size() > 0 && actions_.Receipts) {
            ShowReceipts(CodeText(lines_[current_].Unit), actions_.Receipts(lines_[current_]));
          }
          break;
        case keys::kF6:
          ExcludeOrTakeBack();
          break;
        case keys::kEnter:
          return true;
        case keys::kEsc:
          return false;
        default:
          break;
      }
    }
  }

 private:
  int Size() const { return static_cast<int>(lines_.size()); }

  // Reads the next key or mouse press; true for a press, with its screen row and column.
  static bool NextEvent(int16_t& key, int16_t& row, int16_t& column) {
    for (;;) {
      int16_t button = 0;
      ReadKey(key, button, row, column);
      if (key != 0) return false;
      if (button != 0) return true;
      IdleWait();
    }
  }

  void Count(const ProposalLine& line, int sign) {
    if (!WillBeSent(line)) return;
    sent_ += sign;
    total_ += sign * line.Total;
  }

  // Moves the highlight to line `index` (kept within the list), scrolling by as little as
  // it takes.
  void MoveTo(int index) {
    index = std::clamp(index, 0, std::max(Size() - 1, 0));
    if (index == current_) return;
    current_ = index;
    if (current_ < top_ || current_ >= top_ + height_) {
      top_ = current_ < top_ ? current_ : current_ - height_ + 1;
      DrawPage();
    }
    DrawState();
  }

  // A page up or down: the top line and the highlight move by `n` lines.
  void Page(int n) {
    top_ = std::clamp(top_ + n, 0, std::max(Size() - 1, 0));
    current_ = std::clamp(current_ + n, 0, std::max(Size() - 1, 0));
    current_ = std::clamp(current_, top_, std::min(top_ + height_, Size()) - 1);
    DrawPage();
    DrawState();
  }

  void Shift(int columns) {
    offset_ += columns;
    DrawAll();
  }

  void Click(int16_t row, int16_t column) {
    const int line_row = ScreenToWindowRow(row);
    const int line_column = ScreenToWindowColumn(column);
    if (line_row < 1 || line_row > height_ || line_column < 1 || line_column > width_) return;
    const int index = top_ + line_row - 1;
    if (index >= Size()) return;
    MoveTo(index);
    Toggle();
  }

  // Space: the highlighted line is left out of this run, or put back. An excluded line is
  // taken back in with the exclusion key, not here.
  void Toggle() {
    if (Size() == 0) return;
    ProposalLine& line = lines_[current_];
    if (line.Excluded) {
      Beep();
      return;
    }
    Count(line, -1);
    line.LeftOut = !line.LeftOut;
    Count(line, 1);
    DrawLine(current_, "h");
    DrawState();
  }

  void ExcludeOrTakeBack() {
    if (Size() == 0) return;
    ProposalLine& line = lines_[current_];
    const std::string code = CodeText(line.Unit);
    std::string problem;
    Count(line, -1);
    if (line.Excluded) {
      if (actions_.TakeBack && AskTakeBack(code)) problem = actions_.TakeBack(line);
    } else if (actions_.Exclude) {
      std::string until, reason;
      if (AskExclusion(code, until, reason)) problem = actions_.Exclude(line, until, reason);
    }
    Count(line, 1);
    if (!problem.empty()) TellProblem(problem);
    DrawLine(current_, "h");
    DrawState();
  }

  std::string Visible(const std::string& text) const {
    std::string shown =
        static_cast<size_t>(offset_ - 1) < text.size() ? text.substr(offset_ - 1) : "";
    shown.resize(static_cast<size_t>(width_), ' ');
    return shown;
  }

  void WriteAt(int row, const std::string& text) {
    LocateInWindow(static_cast<int16_t>(row), 1);
    platform::Screen().Print(text);
  }

  void DrawLine(int index, const char* role) {
    if (index < top_ || index >= top_ + height_ || index >= Size()) return;
    const std::string text = ReviewLineText(lines_[index], with_log_, amounts_);
    widest_ = std::max(widest_, static_cast<int>(text.size()) - width_);
    SetColour(role);
    WriteAt(index - top_ + 1, Visible(text));
  }

  // The lines of the page only: nothing else of the list is formatted.
  void DrawPage() {
    for (int row = 1; row <= height_; ++row) {
      const int index = top_ + row - 1;
      if (index < Size()) {
        DrawLine(index, "h");
      } else {
        SetColour("h");
        WriteAt(row, std::string(static_cast<size_t>(width_), ' '));
      }
    }
  }

  void DrawAll() {
    DrawPage();
    DrawHeading();
    SetColour("n");
    WriteAt(height_ + 1, std::string(static_cast<size_t>(width_), kSingle));
    WriteAt(height_ + 4,
            Visible(Translate("Espai: fora  F3: rebuts  F6: exclou/inclou  Retorn: imprimeix  "
                              "Esc: torna")));
    DrawState();
  }

  // The highlighted line's state and the foot line.
  void DrawState() {
    std::string state;
    if (Size() > 0) {
      const ProposalLine& line = lines_[current_];
      if (line.Excluded && KnownDate(line.ExcludedUntil)) {
        state = Translate("Exclosa fins al ") +
                std::string(BlanksTrimmed(FormatDate(line.ExcludedUntil, 0, "dma"))) + ": " +
                line.ExcludedReason;
      } else if (line.Excluded) {
        state = Translate("Exclosa sense data final: ") + line.ExcludedReason;
      } else if (line.LeftOut) {
        state = Translate("Deixada fora d'aquesta tramesa");
      }
    }
    SetColour("n");
    state.resize(static_cast<size_t>(width_), ' ');
    WriteAt(height_ + 2, state);
    std::string foot = ReviewFootText(sent_, Size(), total_, amounts_);
    foot.resize(static_cast<size_t>(width_), ' ');
    SetColour("h");
    WriteAt(height_ + 3, foot);
  }

  // The column titles over the top frame line, with arrows where more lies to the sides.
  void DrawHeading() {
    std::string heading;
    PutTitle(heading, kCodeColumn, Translate("Codi"));
    PutTitle(heading, kOwnerColumn, Translate("Propietari"));
    PutTitle(heading, kCountColumn - 1, Translate("Reb."));
    PutTitle(heading, kTotalColumn + kTotalWidth - 6, Translate("Import"));
    if (with_log_) {
      PutTitle(heading, kLevelColumn, Translate("Niv."));
      PutTitle(heading, kLastLetterColumn + 1, Translate("Darrera carta"));
    }
    std::string text(1, offset_ == 1 ? kTopLeft : kMoreLeft);
    for (int column = 1; column <= width_; ++column) {
      const size_t at = static_cast<size_t>(offset_ + column - 2);
      const char c = at < heading.size() ? heading[at] : ' ';
      text += c == ' ' ? kDouble : c == '_' ? ' ' : c;
    }
    text += offset_ <= widest_ ? kMoreRight : kTopRight;
    SetColour("n");
    LocateInWindow(0, 0);
    platform::Screen().Print(text);
  }

  std::vector<ProposalLine>& lines_;
  const bool with_log_;
  const ReviewActions& actions_;
  const int height_;  // list rows
  const int width_;
  int top_ = 0;      // the line on the first row
  int current_ = 0;  // the highlighted line
  int offset_ = 1;   // the first column shown: 1, 9, 17, ...
  int widest_ = 0;   // the largest line length minus the width among the lines drawn
  int sent_ = 0;     // lines that will be sent, and their total
  double total_ = 0;
  AmountFormatter amounts_;  // the masks of the lines' numbers, built once
};

}  // namespace

std::string ReviewLineText(const ProposalLine& line, bool with_log) {
  AmountFormatter amounts;
  return ReviewLineText(line, with_log, amounts);
}

std::string ReviewLineText(const ProposalLine& line, bool with_log, AmountFormatter& amounts) {
  std::string text(1, line.Excluded ? 'X' : line.LeftOut ? '-' : ' ');
  PutAt(text, kCodeColumn, CodeText(line.Unit));
  std::string owner = line.Owner.substr(0, kOwnerWidth);
  owner.resize(kOwnerWidth, ' ');
  PutAt(text, kOwnerColumn, owner);
  PutAt(text, kCountColumn, amounts.Mask(kCountMask, line.Count));
  PutAt(text, kTotalColumn, amounts.Amount(kTotalMask, line.Total));
  if (with_log) {
    if (line.Level > 0) PutAt(text, kLevelColumn, amounts.Mask("Z9", line.Level));
    if (KnownDate(line.LastLetter)) {
      PutAt(text, kLastLetterColumn,
            std::string(BlanksTrimmed(FormatDate(line.LastLetter, 0, "dma"))));
    }
  }
  return text;
}

std::string ReviewFootText(int sent, int all, double total) {
  AmountFormatter amounts;
  return ReviewFootText(sent, all, total, amounts);
}

std::string ReviewFootText(int sent, int all, double total, AmountFormatter& amounts) {
  return Translate("A trametre: ") + std::to_string(sent) + Translate(" de ") +
         std::to_string(all) + Translate(" unitats, total ") +
         std::string(BlanksTrimmed(amounts.Amount(kTotalMask, total)));
}

bool RunReviewList(std::vector<ProposalLine>& lines, bool with_log, const ReviewActions& actions) {
  ExitKeysGuard saved_keys;
  ColourGuard colour("n");
  const platform::CursorShape cursor = platform::Screen().GetCursorShape();
  platform::Screen().SetCursorShape(platform::CursorShape::kHidden);
  bool produce = false;
  {
    WindowGuard window(2, 1, ScreenRows(), ScreenColumns());
    if (window.opened()) {
      DrawFrame(2);
      produce = ReviewWindow(lines, with_log, actions).Run();
    }
  }
  platform::Screen().SetCursorShape(cursor);
  return produce;
}

}  // namespace zem
