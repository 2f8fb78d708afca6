/*
 * Drives the help viewer through the screen fixture. Each test registers help files under /AJUDA,
 * queues keys, then calls ShowHelp, which keeps reading those keys until Esc. The viewer is modal,
 * so the screen is inspected from inside it: the keyboard's Calculator hook runs when a queued
 * Alt+X is read, and it records the visible line numbers, the window depth or cell attributes. The
 * cases cover paging, frame and markup colours, clipping, the F1 switch to general help, and
 * missing files. They also cover the WIN run mode, which starts a launcher through COMSPEC instead
 * of drawing, and the choice of a language variant by TopicInSessionLanguage.
 */
#include "screen/help.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "screen_fixture.h"

namespace zem::testing {
namespace {

using namespace keys;

constexpr int kFirstTextRow = 5;  // window row 1 of the help window at rows 4 to 22
// Text rows 5 through 21 lie between the two frame rows, giving 17 lines per page; every paging
// expectation is built on this unit.
constexpr int kPageHeight = 17;

// A help file of fixed 80-byte lines "LINE nn".
std::string HelpFile(int lines, const char* label = "LINE") {
  std::string file;
  for (int k = 1; k <= lines; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "%s %02d", label, k);
    std::string line = text;
    // Each record is padded to exactly 80 bytes because the viewer reads the file as fixed 80-byte
    // lines; the label plus its two-digit number must fit the 16-byte buffer.
    line.resize(80, ' ');
    file += line;
  }
  return file;
}

// This fixture adds a recorder that snapshots the help window each time the Calculator hook fires,
// and tests read the results afterwards in hook order.
class HelpTest : public ScreenTest {
 protected:
  // Queues a point of the script at which the shown line numbers are noted (the calculator's
  // hook in the key reader runs there; the help window ignores the Alt+X key itself).
  void NotePage() { PushKey(kAltX); }

  // Replaces the Calculator hook so that each queued Alt+X records two things: for all 17 text
  // rows, the number after "LINE " in columns 3 to 9 (or 0 for a blank or other row), and the
  // window depth at that moment.
  void InstallPageRecorder() {
    Keyboard().Calculator = [this] {
      std::vector<int> shown;
      for (int row = kFirstTextRow; row < kFirstTextRow + kPageHeight; ++row) {
        std::string text = TextAt(row, 3, 7);
        shown.push_back(text.rfind("LINE ", 0) == 0 ? std::stoi(text.substr(5)) : 0);
      }
      pages.push_back(shown);
      depths.push_back(Windows().WindowDepth);
      return std::string();
    };
  }

  // One entry per hook call, holding the 17 shown line numbers in row order.
  std::vector<std::vector<int>> pages;
  // Window depth at each hook call, parallel to pages.
  std::vector<int> depths;
};

// One paging scenario: the keys pressed once the viewer is open, and the expected first visible
// line.
struct PagingCase {
  const char* name;
  std::vector<int16_t> keys;
  int first;  // line shown on the first text row after the keys
};

class HelpPagingTest : public HelpTest, public ::testing::WithParamInterface<PagingCase> {};

// A 50-line file has its last full page at 50 - 17 + 1 = 34, so paging down, End and moves past
// the end all stop there; every page must show 17 consecutive lines.
TEST_P(HelpPagingTest, ShowsAFullPageFromLine) {
  const PagingCase& c = GetParam();
  services.files.AddFile("/AJUDA/TOPIC.HLP", HelpFile(50));
  InstallPageRecorder();
  // The order matters: paging keys first, then the Alt+X snapshot, then Esc to leave. ShowHelp
  // consumes them all before returning.
  PushKeys(c.keys);
  NotePage();
  PushKey(kEsc);
  ShowHelp("TOPIC");
  ASSERT_EQ(pages.size(), 1u);
  for (int i = 0; i < kPageHeight; ++i) EXPECT_EQ(pages[0][i], c.first + i) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpPagingTest,
    ::testing::Values(PagingCase{"FirstPage", {}, 1}, PagingCase{"PgDn", {kPgDn}, 18},
                      PagingCase{"LastPagePulledBack", {kPgDn, kPgDn}, 34},
                      PagingCase{"PgDnPastEnd", {kPgDn, kPgDn, kPgDn}, 34},
                      PagingCase{"End", {kEnd}, 34}, PagingCase{"EndThenDown", {kEnd, kDown}, 34},
                      PagingCase{"EndThenHome", {kEnd, kHome}, 1},
                      PagingCase{"Down", {kDown, kDown}, 3}, PagingCase{"DownUp", {kDown, kUp}, 1},
                      PagingCase{"UpAtTop", {kUp}, 1}, PagingCase{"HomeAtTop", {kHome}, 1},
                      PagingCase{"PgUpAtTop", {kPgUp}, 1},
                      PagingCase{"PgUpFromEnd", {kEnd, kPgUp}, 18},
                      PagingCase{"PgUpAfterPgDn", {kPgDn, kPgUp}, 2},
                      PagingCase{"PgUpNearTopGoesToFirst", {kDown, kDown, kDown, kPgUp}, 1},
                      PagingCase{"UpAfterEnd", {kEnd, kUp}, 33},
                      PagingCase{"OtherKeysIgnored", {'a', kEnter, kF4}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that the frame spans all 80 columns of rows 4 and 22 and that text starts at column 3
// after one blank column. Rows past the file's end must be blank, and closing must restore every
// cell, the cursor and the window stack.
TEST_F(HelpTest, WindowGeometryAndScreenRestored) {
  services.files.AddFile("/AJUDA/TOPIC.HLP", HelpFile(5));
  PaintPattern();
  services.console.SetCursor(2, 2);
  const auto original = Snapshot();
  const std::string row3 = services.console.RowText(3), row23 = services.console.RowText(23);
  std::vector<std::string> frame;
  // The snapshot includes rows 3 and 23 to prove the window draws nothing outside rows 4 to 22.
  Keyboard().Calculator = [&] {
    for (int row : {3, 4, 5, 21, 22, 23}) frame.push_back(services.console.RowText(row));
    return std::string();
  };
  PushKeys({kAltX, kEsc});
  ShowHelp("TOPIC");
  ASSERT_EQ(frame.size(), 6u);
  EXPECT_EQ(frame[0], row3);  // the rows around the window are untouched
  EXPECT_EQ(frame[5], row23);
  // The top frame row is a corner byte, 78 edge bytes and the other corner: the same bytes that
  // DrawFrame style 2 produces in the windows tests.
  EXPECT_EQ(frame[1], "\xc9" + std::string(78, '\xcd') + "\xbb");
  EXPECT_EQ(frame[2], "\xba LINE 01" + std::string(70, ' ') + "\xba");
  EXPECT_EQ(frame[3], "\xba" + std::string(78, ' ') + "\xba");  // past the file's lines
  EXPECT_EQ(frame[4], "\xc8" + std::string(78, '\xcd') + "\xbc");
  EXPECT_EQ(Snapshot(), original);
  EXPECT_EQ(services.console.CursorRow(), 2);
  // The help window's stack block is gone once its window closes.
  EXPECT_FALSE(StackFileExists());
  EXPECT_EQ(Windows().WindowDepth, 0);
}

// The frame must be drawn in role 0 and the text in role 1. The role set by SetColour("u") must
// come back afterwards, with the role stack emptied.
TEST_F(HelpTest, TextInNormalColoursFrameInValueColours) {
  services.files.AddFile("/AJUDA/TOPIC.HLP", HelpFile(2));
  SetColour("u");
  uint8_t frame_attr = 0, text_attr = 0;
  Keyboard().Calculator = [&] {
    // Row 4, column 1 is the frame's corner; row 5, column 3 is the first text cell.
    frame_attr = services.console.CellAt(4, 1).attr;
    text_attr = services.console.CellAt(5, 3).attr;
    return std::string();
  };
  PushKeys({kAltX, kEsc});
  ShowHelp("TOPIC");
  EXPECT_EQ(frame_attr, RoleAttribute(0));
  EXPECT_EQ(text_attr, RoleAttribute(1));
  EXPECT_EQ(Keyboard().ColourRole, 4);  // the caller's role comes back
  EXPECT_TRUE(Keyboard().RoleStack.empty());
}

// Per the expected roles below, 0x1E flips the text between roles 1 and 0, 0x1F overlays role 4
// until the next 0x1F, and 0x10 flips to role 2 and back. None of these bytes takes a column, so
// the 16 letters appear contiguous.
TEST_F(HelpTest, MarkupBytesSwitchColoursAndTakeNoRoom) {
  std::string line = std::string(
      "ab\x1e"
      "cd\x1e"
      "ef\x1f"
      "gh\x1e"
      "ij\x1e\x1f"
      "kl\x10"
      "mn\x10"
      "op");
  line.resize(80, ' ');
  // The string is built 82 wide and then cut to 80, so the record is one 80-byte line holding one
  // markup byte and 79 letters.
  std::string wide(82, 'w');
  wide[10] = '\x1e';  // 81 visible characters: only 76 are shown
  wide.resize(80);
  // The third record is plain letters, so the clipping of the markup line can be compared with an
  // unmarked one.
  services.files.AddFile("/AJUDA/TOPIC.HLP", line + wide + std::string(80, 'z'));
  std::string text, text_wide, text_plain;
  std::vector<uint8_t> attrs;
  Keyboard().Calculator = [&] {
    text = TextAt(5, 3, 16);
    for (int column = 3; column < 3 + 16; ++column)
      attrs.push_back(services.console.CellAt(5, column).attr);
    // Reading 77 columns reaches column 79. The text area holds 76 columns (3 to 78), and column
    // 79 stays blank for both the marked line and the plain line.
    text_wide = TextAt(6, 3, 77);
    text_plain = TextAt(7, 3, 77);
    return std::string();
  };
  PushKeys({kAltX, kEsc});
  ShowHelp("TOPIC");
  EXPECT_EQ(text, "abcdefghijklmnop");
  // ij stays in role 4 even though a 0x1E precedes it: the flip to role 0 is hidden under role 4,
  // and the next 0x1E flips back, so kl returns to role 1.
  const int roles[16] = {1, 1, 0, 0, 1, 1, 4, 4, 4, 4, 1, 1, 2, 2, 1, 1};
  ASSERT_EQ(attrs.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(attrs[i], RoleAttribute(roles[i])) << "column " << i;
  EXPECT_EQ(text_wide, std::string(76, 'w') + " ");
  EXPECT_EQ(text_plain, std::string(76, 'z') + " ");
}

TEST_F(HelpTest, LineCountRoundsPartialLastLine) {
  // 2 lines and 50 bytes: rounds to 3 lines, the last one padded with blanks.
  services.files.AddFile("/AJUDA/TOPIC.HLP", HelpFile(2) + "LINE 03" + std::string(43, '.'));
  InstallPageRecorder();
  PushKeys({kAltX, kEsc});
  ShowHelp("TOPIC");
  ASSERT_EQ(pages.size(), 1u);
  // The fourth row has no record behind it, so the recorder reads 0 there.
  EXPECT_EQ(pages[0][2], 3);
  EXPECT_EQ(pages[0][3], 0);
}

// F1 in a topic opens QORTAVEL's help as a second window over it. Esc brings back the topic's
// window at the line it had (18 after PgDn), and a second Esc closes everything.
TEST_F(HelpTest, F1OpensGeneralHelpOverTopic) {
  services.files.AddFile("/AJUDA/TOPIC.HLP", HelpFile(40));
  services.files.AddFile("/AJUDA/QORTAVEL.HLP", HelpFile(20));
  InstallPageRecorder();
  PushKeys({kPgDn, kF1});
  NotePage();       // inside the general help
  PushKeys({kF1});  // does nothing there
  NotePage();
  PushKeys({kEsc});
  NotePage();  // back in the topic's help, as it was
  PushKeys({kEsc});
  ShowHelp("TOPIC");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0][0], 1);
  // Depth 2 shows the general help opened as a window on top of the topic's window.
  EXPECT_EQ(depths[0], 2);
  // F1 pressed inside the general help opens no third window.
  EXPECT_EQ(depths[1], 2);
  EXPECT_EQ(pages[2][0], 18);
  EXPECT_EQ(depths[2], 1);
  EXPECT_EQ(Windows().WindowDepth, 0);
  EXPECT_FALSE(StackFileExists());
}

// With no file, every text row reads 0, the paging keys have no lines to move to, and the viewer
// must not create the file.
TEST_F(HelpTest, MissingHelpFileGivesEmptyWindow) {
  // These keys are queued before the recorder is installed; that is fine because nothing is read
  // until ShowHelp runs.
  PushKeys({kPgDn, kEnd, kDown});
  InstallPageRecorder();
  NotePage();
  PushKey(kEsc);
  ShowHelp("NOTHERE");
  ASSERT_EQ(pages.size(), 1u);
  for (int line : pages[0]) EXPECT_EQ(line, 0);
  EXPECT_FALSE(services.files.Exists("/AJUDA/NOTHERE.HLP"));
  EXPECT_EQ(Windows().WindowDepth, 0);
}

// The message gives the path with a backslash, while the file was looked up as /AJUDA/NOTHERE.HLP.
TEST_F(HelpTest, MissingHelpFileSaysSoInTheWindow) {
  std::string shown;
  Keyboard().Calculator = [&] {
    shown = TextAt(kFirstTextRow, 3, 76);
    return std::string();
  };
  PushKeys({kAltX, kEsc});
  ShowHelp("NOTHERE");
  EXPECT_EQ(shown.rfind("NO HI HA AJUDA PER A AQUEST TEMA: AJUDA\\NOTHERE.HLP", 0), 0u) << shown;
  EXPECT_FALSE(services.files.Exists("/AJUDA/NOTHERE.HLP"));
}

// One WIN-mode scenario: the COMSPEC value, the topic, and whether a launch is expected.
struct WinModeCase {
  const char* name;
  std::string comspec;
  std::string topic;
  bool runs;
};

class HelpWinModeTest : public HelpTest, public ::testing::WithParamInterface<WinModeCase> {};

// In WIN mode ShowHelp draws nothing. It runs COMSPEC with /C, KOBRAN and the topic's .HTM path,
// and the screen must be identical whether or not a process ran.
TEST_P(HelpWinModeTest, RunsLauncherThroughCommandInterpreter) {
  const WinModeCase& c = GetParam();
  Session().RunMode = "WIN";
  services.env.Set("COMSPEC", c.comspec);
  PaintPattern();
  const auto original = Snapshot();
  ShowHelp(c.topic);
  EXPECT_EQ(Snapshot(), original);
  if (!c.runs) {
    EXPECT_TRUE(services.processes.calls.empty());
    return;
  }
  ASSERT_EQ(services.processes.calls.size(), 1u);
  EXPECT_EQ(services.processes.calls[0].program, c.comspec);
  EXPECT_EQ(services.processes.calls[0].args,
            (std::vector<std::string>{"/C", "KOBRAN", "AJUDA\\" + c.topic + ".HTM"}));
}

// Launches are refused for an empty COMSPEC, an empty topic, and topics holding & or >; no process
// is started in those cases.
INSTANTIATE_TEST_SUITE_P(
    Commands, HelpWinModeTest,
    ::testing::Values(WinModeCase{"Topic", "C:\\WINDOWS\\SYSTEM32\\CMD.EXE", "NERA", true},
                      WinModeCase{"GeneralTopic", "cmd", "QORTAVEL", true},
                      WinModeCase{"NoInterpreter", "", "NERA", false},
                      WinModeCase{"SecondCommandRefused", "cmd", "NERA & del *.*", false},
                      WinModeCase{"RedirectionRefused", "cmd", "NERA>out", false},
                      WinModeCase{"EmptyTopic", "cmd", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A non-zero exit code from the launcher is not reported, and no window is left open.
TEST_F(HelpTest, ExitCodeOfLauncherIsIgnored) {
  Session().RunMode = "WIN";
  services.env.Set("COMSPEC", "cmd");
  services.processes.exit_code = 3;
  ShowHelp("NERA");
  EXPECT_EQ(services.processes.calls.size(), 1u);
  EXPECT_EQ(Windows().WindowDepth, 0);
}

// F1 on a form shows the screen's help in the session's language where the installation
// has it (topic's first five characters + the language code), else the topic's own.
struct LanguageCase {
  // Test name, session language, the one extra help file to add (empty for none), and the topic
  // expected back.
  const char* name;
  const char* language;
  const char* file;  // a help file the installation has beside AJUDA\ZEMBRALO.HLP
  const char* shown;
};

class HelpLanguageTest : public HelpTest, public ::testing::WithParamInterface<LanguageCase> {};

// The result only changes when the exact variant file exists. CAT and ENG keep the topic even with
// their file present, GLG keeps it when its file is missing, and OCI ignores a SPA file.
TEST_P(HelpLanguageTest, PicksTheSessionsLanguage) {
  const LanguageCase& c = GetParam();
  Session().Language = c.language;
  services.files.AddFile("/AJUDA/ZEMBRALO.HLP", HelpFile(2));
  // An empty file name adds nothing, leaving only the topic's own help.
  if (*c.file != '\0') services.files.AddFile(c.file, HelpFile(2));
  EXPECT_EQ(TopicInSessionLanguage("ZEMBRALO"), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Help, HelpLanguageTest,
    ::testing::Values(LanguageCase{"Catalan", "CAT", "/AJUDA/ZEMBRCAT.HLP", "ZEMBRALO"},
                      LanguageCase{"Spanish", "SPA", "/AJUDA/ZEMBRSPA.HLP", "ZEMBRSPA"},
                      LanguageCase{"GalicianWithoutItsFile", "GLG", "", "ZEMBRALO"},
                      LanguageCase{"OccitanBesideAnother", "OCI", "/AJUDA/ZEMBRSPA.HLP",
                                   "ZEMBRALO"},
                      LanguageCase{"Occitan", "OCI", "/AJUDA/ZEMBROCI.HLP", "ZEMBROCI"},
                      LanguageCase{"UnknownLanguage", "ENG", "/AJUDA/ZEMBRENG.HLP", "ZEMBRALO"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zem::testing
