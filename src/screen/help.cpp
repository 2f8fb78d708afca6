/*
 * Shows the help for a topic either as a page launched through the command interpreter (WIN run
 * mode) or as a text file paged in a framed window. HelpText reads the whole file and cuts it into
 * lines of the screen's width. HelpWindow keeps the number of the line just below the bottom row
 * and redraws or scrolls from it on each navigation key. It treats three markup bytes as switches
 * between colour roles. The HelpText must outlive the HelpWindow that refers to it, as it does in
 * ShowHelp.
 */
#include "screen/help.h"

#include <cmath>
#include <string_view>

#include "platform/services.h"
#include "screen/keyboard.h"
#include "screen/windows.h"
#include "startup/catalogue.h"
#include "startup/session.h"

namespace zem {

namespace {

// Markup bytes take no column, so a line may hold more bytes than this and still show in full.
constexpr int kVisibleColumns = 76;
constexpr char kHighlightByte = 30;
constexpr char kFieldColourByte = 31;
constexpr char kReverseByte = 16;

// Characters the command interpreter would act on; a topic holding any of them is not run,
// so that a help topic can never smuggle a second command into the command line.
bool IsSafeForCommandLine(const std::string& topic) {
  constexpr std::string_view kUnsafe = "&|<>^\"%!()";
  for (unsigned char c : topic) {
    if (c < 32 || c == 127 || kUnsafe.find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  // An empty topic is refused too, so no bare "AJUDA\.HTM" page name is ever built.
  return !topic.empty();
}

void ShowPage(const std::string& topic) {
  const std::string comspec = platform::Env().Get("COMSPEC");
  // Without COMSPEC or with a refused topic nothing is shown and the operator is not told.
  if (comspec.empty() || !IsSafeForCommandLine(topic)) return;
  platform::RunAndWait(comspec, {"/C", "KOBRAN", "AJUDA\\" + topic + ".HTM"});
}

// The text help file: fixed-length lines of the screen's width, without line ends.
class HelpText {
 public:
  explicit HelpText(const std::string& topic) {
    width_ = ScreenColumns();
    const std::string path = "AJUDA\\" + topic + ".HLP";
    if (!platform::Files().ReadFile(path, &bytes_)) {
      // Said in the window, so that the operator knows the help is missing, not empty.
      bytes_ = Translate("NO HI HA AJUDA PER A AQUEST TEMA: ") + path;
      bytes_.resize(width_, ' ');
    }
    // Rounded to the nearest line: with width 80, 879 bytes give 10.99 and 11 lines, the 11th
    // padded with one blank; 839 bytes give 10.49 and 10 lines, so their last 39 bytes are never
    // paged to.
    lines_ = static_cast<int>(std::nearbyint(static_cast<double>(bytes_.size()) / width_));
  }
  int Lines() const { return lines_; }
  // Line k (from 1); the part of a line the file does not hold reads as blanks.
  std::string Line(int k) const {
    // Outside 1..Lines() the result is empty rather than blanks, so a row past the end of a short
    // file gets nothing printed.
    if (k < 1 || k > lines_) return "";
    size_t start = static_cast<size_t>(k - 1) * width_;
    std::string line = start < bytes_.size() ? bytes_.substr(start, width_) : "";
    line.resize(width_, ' ');
    return line;
  }

 private:
  std::string bytes_;
  int width_ = 80;
  int lines_ = 0;
};

class HelpWindow {
 public:
  HelpWindow(const std::string& topic, const HelpText& text)
      : topic_(topic), text_(text), height_(ScreenRows() - 8) {}

  void Run() {
    SetColour("+h");
    OpenWindow(4, 1, static_cast<int16_t>(ScreenRows() - 3), ScreenColumns());
    DrawFrame(2);
    SetColour("n");
    ShowLines(1, 1, height_);
    // The window shows lines next-h to next-1; every key below keeps that relation.
    int next = height_ + 1;
    const int n = text_.Lines();
    const int h = height_;
    for (;;) {
      int16_t key = 0;
      WaitKey(key);
      switch (key) {
        case keys::kF1:
          // From the general topic itself F1 does nothing, so the general help never opens inside
          // itself.
          if (topic_ != kGeneralHelpTopic) ShowHelp(kGeneralHelpTopic);
          break;
        case keys::kDown:
          if (n >= next) {
            Scroll(1);
            ShowLine(next, h);
            ++next;
          }
          break;
        case keys::kUp:
          if (next - h > 1) {
            --next;
            Scroll(-1);
            ShowLine(next - h, 1);
          }
          break;
        case keys::kPgDn:
          if (n >= next) {
            Scroll(h);
            if (next + h - 1 > n) next = n - h + 1;
            ShowLines(next, 1, h);
            next += h;
          }
          break;
        case keys::kPgUp:
          if (next - h - 1 > 0) {
            Scroll(h);
            if (next - 2 * h < 1) next = 2 * h;
            ShowLines(next - 2 * h + 1, 1, h);
            next = next - h + 1;
          }
          break;
        case keys::kHome:
          if (next - h - 1 > 0) {
            Scroll(h);
            ShowLines(1, 1, h);
            next = h + 1;
          }
          break;
        case keys::kEnd:
          if (n >= next) {
            Scroll(h);
            next = n - h + 1;
            ShowLines(next, 1, h);
            next = n + 1;
          }
          break;
        case keys::kEsc:
          CloseWindow();
          SetColour("-");
          return;
        default:
          break;
      }
    }
  }

 private:
  // Scrolls the inside of the frame up by n lines (down for n < 0).
  void Scroll(int n) {
    const WindowRect& w = Windows().CurrentWindow;
    ScrollArea(w.Top, w.Left, static_cast<int16_t>(w.Bottom - 2), static_cast<int16_t>(w.Right - 2),
               static_cast<int16_t>(n));
  }

  void ShowLines(int first, int first_row, int count) {
    for (int i = 0; i < count; ++i) ShowLine(first + i, first_row + i);
  }

  // Line k of the file on window row r, its markup bytes switching the colour roles.
  void ShowLine(int k, int r) {
    SetColour("n");
    LocateInWindow(static_cast<int16_t>(r), 2);
    platform::Console& screen = platform::Screen();
    const std::string line = text_.Line(k);
    // A line without markup bytes is printed in one call, cut to the visible width.
    if (line.find_first_of(std::string{kHighlightByte, kFieldColourByte, kReverseByte}) ==
        std::string::npos) {
      screen.Print(line.substr(0, kVisibleColumns));
      return;
    }
    bool field = false, highlight = false, reverse = false;
    int shown = 0;
    for (char c : line) {
      if (c == kFieldColourByte) {
        field = !field;
        SetColour(field ? "u" : "n");
      } else if (c == kHighlightByte) {
        highlight = !highlight;
        // Inside a field-colour span the highlight byte only flips its flag, so the field colour
        // holds until the field byte ends it.
        if (!field) SetColour(highlight ? "h" : "n");
      } else if (c == kReverseByte) {
        reverse = !reverse;
        SetColour(reverse ? "r" : "n");
      } else if (shown < kVisibleColumns) {
        screen.Print(std::string(1, c));
        ++shown;
      }
    }
  }

  const std::string topic_;
  // A reference: the HelpText given to the constructor must live as long as this window.
  const HelpText& text_;
  const int height_;
};

}  // namespace

std::string TopicInSessionLanguage(const std::string& topic) {
  const std::string& language = Session().Language;
  // Only these three languages have translated help; any other session language uses the topic as
  // given.
  if (language != "SPA" && language != "GLG" && language != "OCI") return topic;
  // A topic shorter than five characters keeps all its characters before the language code.
  const std::string translated = topic.substr(0, 5) + language;
  const bool there =
      platform::Files().Exists("AJUDA\\" + translated + ".HLP") ||
      (Session().RunMode == "WIN" && platform::Files().Exists("AJUDA\\" + translated + ".HTM"));
  return there ? translated : topic;
}

void ShowHelp(const std::string& topic) {
  if (Session().RunMode == "WIN") {
    ShowPage(topic);
    return;
  }
  // text is built before the window and outlives it, as the window's reference requires.
  HelpText text(topic);
  HelpWindow(topic, text).Run();
}

}  // namespace zem
