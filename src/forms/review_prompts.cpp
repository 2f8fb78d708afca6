/*
 * Small framed windows the review list opens over itself: an exclusion form, a take-back question,
 * a scrolling receipt viewer and a problem message. Each one centres its rectangle with Centred,
 * holds its colour and window through guards that restore the screen on return, and writes at rows
 * counted inside the frame. Typed input goes through Edit.
 */
#include "forms/review_prompts.h"

#include <algorithm>

#include "format/dates.h"
#include "format/text_utils.h"
#include "forms/review_list.h"
#include "platform/services.h"
#include "screen/field_editor.h"
#include "screen/guards.h"
#include "screen/keyboard.h"
#include "screen/message.h"
#include "screen/windows.h"
#include "startup/catalogue.h"

namespace zem {
namespace {

constexpr int16_t kDateLength = 10;

void WriteAt(int row, int column, const std::string& text) {
  LocateInWindow(static_cast<int16_t>(row), static_cast<int16_t>(column));
  platform::Screen().Print(text);
}

// Edits `buffer` at (row, column) of the current window with Enter, Esc, Up and Down ending
// the edit; returns the ending key.
int16_t Edit(int row, int column, std::string& buffer, const std::string& choices = "") {
  // The choice list is shared keyboard state, so it is saved and put back; later fields would
  // otherwise inherit these choices.
  const std::string saved_choices = Keyboard().Choices;
  Keyboard().Choices = choices;
  SetExitKeys("ea", "d,1b,4800,5000");
  int16_t cursor = 1;
  int16_t key = 0;
  EditField(static_cast<int16_t>(row), static_cast<int16_t>(column), 0, buffer, cursor, key);
  Keyboard().Choices = saved_choices;
  return key;
}

// A framed window of `rows` inner rows and `width` inner columns, centred on the screen.
WindowRect Centred(int rows, int width) {
  // On 25 screen rows a 5-row window gets top 10 and bottom 16, so the frame surrounds inner rows
  // 11 to 15.
  const int top = std::max(1, (ScreenRows() - rows) / 2);
  const int left = std::max(1, (ScreenColumns() - width) / 2);
  return {static_cast<int16_t>(top), static_cast<int16_t>(left),
          static_cast<int16_t>(std::min<int>(ScreenRows(), top + rows + 1)),
          static_cast<int16_t>(std::min<int>(ScreenColumns(), left + width + 1))};
}

}  // namespace

bool AskExclusion(const std::string& code, std::string& until, std::string& reason) {
  const std::string date_label = Translate("Exclosa fins al ....: ");
  const std::string reason_label = Translate("Motiu ..............: ");
  // Both values start one column past the longer label, whatever lengths the translations have.
  const int value_column = 2 + static_cast<int>(std::max(date_label.size(), reason_label.size()));
  const WindowRect rect = Centred(5, value_column + static_cast<int>(kReviewReasonLength) + 1);
  ColourGuard colour("n");
  WindowGuard window(rect.Top, rect.Left, rect.Bottom, rect.Right);
  // A window that cannot open answers as Esc does.
  if (!window.opened()) return false;
  DrawFrame(1);
  WriteAt(1, 2, Translate("Unitat ") + code);
  WriteAt(2, 2, date_label);
  WriteAt(3, 2, reason_label);
  WriteAt(5, 2, Translate("Data en blanc: sense data final"));
  std::string date(kDateLength, ' ');
  std::string text(kReviewReasonLength, ' ');
  int field = 1;
  for (;;) {
    std::string& buffer = field == 1 ? date : text;
    const int16_t key = Edit(field + 1, value_column, buffer);
    if (key == keys::kEsc) return false;
    if (key == keys::kUp) {
      field = 1;
      continue;
    }
    // On the date, any ending key other than Esc and Up (Enter or Down) moves on to the reason.
    if (field == 1) {
      field = 2;
      continue;
    }
    // On the reason, Down leaves the cursor there; only Enter confirms the form.
    if (key != keys::kEnter) continue;
    const std::string typed = TrimBlanks(date);
    // The date is checked only on confirmation, and a bad one sends the cursor back to it.
    if (!typed.empty() && CheckDate(typed) != 0) {
      Beep();
      field = 1;
      continue;
    }
    until = typed.empty() ? ZeroDate() : ParseDate(typed);
    reason = TrimTrailingBlanks(text);
    return true;
  }
}

bool AskTakeBack(const std::string& code) {
  const std::string question =
      Translate("Es torna a incloure la unitat ") + code + Translate("? (S/N) : ");
  const WindowRect rect = Centred(1, static_cast<int>(question.size()) + 8);
  ColourGuard colour("n");
  WindowGuard window(rect.Top, rect.Left, rect.Bottom, rect.Right);
  if (!window.opened()) return false;
  DrawFrame(1);
  WriteAt(1, 2, question);
  std::string answer = "N";
  const int16_t key =
      Edit(1, 2 + static_cast<int>(question.size()), answer, Translate("|S,S\xa1|N,No"));
  // The answer is compared with the untranslated "S". Leaving with Esc counts as no, whatever was
  // typed.
  return key != keys::kEsc && answer == "S";
}

void ShowReceipts(const std::string& code, const std::vector<std::string>& lines) {
  const std::string title = Translate("Rebuts seleccionats de la unitat ") + code;
  size_t width = title.size() + 2;
  for (const std::string& line : lines) width = std::max(width, line.size() + 2);
  // At least one row, so an empty list still gets a window.
  const int rows = std::clamp(static_cast<int>(lines.size()), 1, ScreenRows() - 6);
  const WindowRect rect = Centred(rows, static_cast<int>(width));
  ColourGuard colour("n");
  WindowGuard window(rect.Top, rect.Left, rect.Bottom, rect.Right);
  if (!window.opened()) return;
  DrawFrame(1);
  WriteAt(0, 2, title);
  const int inner = rect.Right - rect.Left - 1;
  const int last_top = std::max(0, static_cast<int>(lines.size()) - rows);
  int top = 0;
  for (;;) {
    for (int row = 1; row <= rows; ++row) {
      const size_t index = static_cast<size_t>(top + row - 1);
      std::string text = index < lines.size() ? " " + lines[index] : "";
      // Padding to the inner width blanks whatever the previous scroll position left on the row.
      text.resize(static_cast<size_t>(inner), ' ');
      WriteAt(row, 1, text);
    }
    int16_t key = 0;
    WaitKey(key);
    if (key == keys::kDown || key == keys::kUp) {
      top = std::clamp(top + (key == keys::kDown ? 1 : -1), 0, last_top);
    } else if (key == keys::kPgDn || key == keys::kPgUp) {
      top = std::clamp(top + (key == keys::kPgDn ? rows : -rows), 0, last_top);
    } else {
      return;
    }
  }
}

void TellProblem(const std::string& text) {
  ShowMessageAndWait(12, text);
}

}  // namespace zem
