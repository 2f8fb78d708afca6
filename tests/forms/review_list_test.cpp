// The review of a run's proposal: keys and clicks that leave lines out, the exclusion key,
// the foot line, and the screen given back as it was.
#include "forms/review_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/dates.h"
#include "format/edit_mask.h"
#include "screen/screen_fixture.h"

namespace zem::testing {
namespace {

using namespace keys;

// RowText takes 1-based rows, while the rows kept by the Alt+X hook sit at index row - 1, so
// screens[i][kFirstListRow - 1] is the first list row. The list rows run from 3 to 20, then the
// rule on 21 and the state line on 22.
constexpr int kFirstListRow = 3;  // the window's frame is on row 2
constexpr int kFootRow = 23;      // 18 list rows, a rule, the state line, then the foot

std::vector<ProposalLine> Proposal(int count) {
  std::vector<ProposalLine> lines;
  for (int i = 0; i < count; ++i) {
    ProposalLine line;
    line.Unit = PackDigits("0001" + std::string(i < 9 ? "000" : "00") + std::to_string(i + 1));
    line.Owner = "OWNER " + std::to_string(i + 1);
    line.Count = 1 + i % 3;
    line.Total = 1000.0 * (i + 1);
    lines.push_back(line);
  }
  return lines;
}

// Gives the indexes of the lines flagged LeftOut, in order, so they can be compared with a case's
// expected list.
std::vector<int> LeftOut(const std::vector<ProposalLine>& lines) {
  std::vector<int> left;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].LeftOut) left.push_back(static_cast<int>(i));
  return left;
}

class ReviewListTest : public ScreenTest {
 protected:
  ReviewListTest() {
    // Sets amounts to show as "1.234,56" and dates as "31/3/2027", in day-month-year order, as the
    // expected texts are written.
    NumberDisplay() = {',', '.'};
    DateDisplay() = {"/", "DMA"};
    // Alt+X keeps the rows of the screen at that moment.
    Keyboard().Calculator = [this] {
      screens.emplace_back();
      for (int row = 1; row <= 25; ++row) screens.back().push_back(services.console.RowText(row));
      return std::string();
    };
  }
  std::vector<std::vector<std::string>> screens;
};

// All keys, clicks and then-keys are queued before the run starts. produce is what RunReviewList
// must return, and left_out lists the indexes that must end up left out.
struct KeysCase {
  const char* name;
  std::vector<int16_t> keys;
  std::vector<std::pair<int, int>> clicks;  // screen row and column, after the keys
  std::vector<int16_t> then;                // keys after the clicks
  bool produce;
  std::vector<int> left_out;
};

TEST_F(ReviewListTest, SpaceAndClicksLeaveLinesOut) {
  const std::vector<KeysCase> cases = {
      {"two lines", {kSpace, kDown, kDown, kSpace}, {}, {kEnter}, true, {0, 2}},
      {"marked and unmarked", {kSpace, kSpace}, {}, {kEnter}, true, {}},
      {"Up on the first line stays", {kUp, kSpace}, {}, {kEnter}, true, {0}},
      {"Down on the last line stays",
       {kPgDn, kPgDn, kPgDn, kDown, kDown, kDown, kDown, kDown, kSpace},
       {},
       {kEnter},
       true,
       {39}},
      {"a page down", {kPgDn, kSpace}, {}, {kEnter}, true, {18}},
      {"a page down and back up", {kPgDn, kPgUp, kDown, kSpace}, {}, {kEnter}, true, {1}},
      {"a click on the third row", {}, {{kFirstListRow + 2, 20}}, {kEnter}, true, {2}},
      {"a click outside the list", {}, {{kFootRow, 20}, {1, 1}}, {kEnter}, true, {}},
      {"other keys do nothing", {'a', kF10, kSpace}, {}, {kEnter}, true, {0}},
      {"Esc goes back", {kSpace}, {}, {kEsc}, false, {0}},
  };
  for (const KeysCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh 40-line proposal, so marks never carry over between cases.
    std::vector<ProposalLine> lines = Proposal(40);
    PushKeys(c.keys);
    for (const auto& [row, column] : c.clicks) PushClick(row, column);
    PushKeys(c.then);
    EXPECT_EQ(RunReviewList(lines, false, {}), c.produce);
    EXPECT_EQ(LeftOut(lines), c.left_out);
    // No pending events means the list consumed every queued key and click before it returned.
    EXPECT_EQ(services.console.Pending(), 0u);
  }
}

TEST_F(ReviewListTest, TheFootCountsWhatWillBeSentAndTheScreenComesBack) {
  PaintPattern();
  const std::vector<platform::Cell> before = Snapshot();
  std::vector<ProposalLine> lines = Proposal(3);
  lines[1].Excluded = true;
  lines[1].ExcludedUntil = PackDigits("20270331");
  lines[1].ExcludedReason = "PLA DE PAGAMENT";
  PushKeys({kAltX, kSpace, kAltX, kDown, kSpace, kAltX, kEsc});
  EXPECT_FALSE(RunReviewList(lines, false, {}));
  EXPECT_EQ(services.console.beeps(), 1) << "Space on an excluded line";
  ASSERT_EQ(screens.size(), 3u);
  const char* foots[] = {"A trametre: 2 de 3 unitats, total 40,00",
                         "A trametre: 1 de 3 unitats, total 30,00",
                         "A trametre: 1 de 3 unitats, total 30,00"};
  for (size_t i = 0; i < screens.size(); ++i) {
    EXPECT_NE(screens[i][kFootRow - 1].find(foots[i]), std::string::npos)
        << screens[i][kFootRow - 1];
  }
  EXPECT_NE(screens[0][kFirstListRow - 1].find("\xba  001.001 OWNER 1"), std::string::npos)
      << screens[0][kFirstListRow - 1];
  EXPECT_NE(screens[1][kFirstListRow - 1].find("\xba- 001.001"), std::string::npos);
  EXPECT_NE(screens[2][kFirstListRow].find("\xbaX 001.002"), std::string::npos);
  EXPECT_NE(screens[2][kFootRow - 2].find("Exclosa fins al 31/3/2027: PLA DE PAGAMENT"),
            std::string::npos)
      << screens[2][kFootRow - 2];
  // The cells painted before the run must be exactly restored once the list closes.
  EXPECT_TRUE(Snapshot() == before);
  EXPECT_FALSE(StackFileExists());
}

// F6 asks for the end date and reason of an exclusion, or, on an excluded line, whether to
// take it back in; what the operator answers reaches the run's actions.
TEST_F(ReviewListTest, TheExclusionKeyAsksAndHandsOverTheAnswer) {
  struct Call {
    std::string until, reason;
  };
  struct Case {
    const char* name;
    std::vector<int16_t> keys;
    std::vector<Call> excluded;
    int taken_back;
  };
  const auto typed = [](const std::string& text) {
    std::vector<int16_t> codes;
    for (char c : text) codes.push_back(static_cast<int16_t>(c));
    return codes;
  };
  const auto join = [](std::vector<std::vector<int16_t>> parts) {
    std::vector<int16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Dates are typed day-month-year, so "310327" reaches Exclude packed as "20270331". Every case
  // ends with Enter, which leaves the list with true, even when Esc only dropped the question.
  const std::vector<Case> cases = {
      {"a date and a reason",
       join({{kF6}, typed("310327"), {kEnter}, typed("ADVOCAT"), {kEnter, kEnter}}),
       {{PackDigits("20270331"), "ADVOCAT"}},
       0},
      {"no end date",
       join({{kF6, kEnter}, typed("PLA"), {kEnter, kEnter}}),
       {{ZeroDate(), "PLA"}},
       0},
      {"a day that does not exist is asked again",
       join({{kF6},
             typed("310227"),
             {kEnter, kEnter, kCtrlY},
             typed("280227"),
             {kEnter, kEnter, kEnter}}),
       {{PackDigits("20270228"), ""}},
       0},
      {"Esc asks nothing more", join({{kF6}, typed("310327"), {kEsc, kEnter}}), {}, 0},
      {"taken back in",
       join({{kF6, kEnter, kEnter, kF6}, typed("S"), {kEnter, kEnter}}),
       {{ZeroDate(), ""}},
       1},
      {"not taken back in",
       join({{kF6, kEnter, kEnter, kF6, kEnter, kEnter}}),
       {{ZeroDate(), ""}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Call> excluded;
    int taken_back = 0;
    ReviewActions actions;
    // Setting Excluded here is what makes a second F6 on the same line ask about taking it back
    // instead of excluding again.
    actions.Exclude = [&](ProposalLine& line, const std::string& until, const std::string& reason) {
      excluded.push_back({until, reason});
      line.Excluded = true;
      return std::string();
    };
    actions.TakeBack = [&](ProposalLine& line) {
      ++taken_back;
      line.Excluded = false;
      return std::string();
    };
    std::vector<ProposalLine> lines = Proposal(2);
    PushKeys(c.keys);
    EXPECT_TRUE(RunReviewList(lines, false, actions));
    ASSERT_EQ(excluded.size(), c.excluded.size());
    for (size_t i = 0; i < excluded.size(); ++i) {
      EXPECT_EQ(excluded[i].until, c.excluded[i].until);
      EXPECT_EQ(excluded[i].reason, c.excluded[i].reason);
    }
    EXPECT_EQ(taken_back, c.taken_back);
    EXPECT_EQ(services.console.Pending(), 0u);
  }
}

TEST_F(ReviewListTest, ALineShowsItsMarkAndTheColumnsAsked) {
  ProposalLine line;
  line.Unit = PackDigits("00120003");
  line.Owner = "GARCIA PUIG, ANNA";
  line.Count = 4;
  line.Total = 123456;
  line.Level = 2;
  line.LastLetter = PackDigits("20261108");
  struct Case {
    const char* name;
    bool left_out, excluded, with_log;
    const char* text;
  };
  // The mark shows blank when the line is sent, "-" when it is left out, and "X" when it is
  // excluded; "X" wins when both flags are set. The unit "00120003" shows as 012.003, and 123456
  // hundredths shows as 1.234,56. With the log, the level and the last letter date "8/11/2026" are
  // appended.
  for (const Case& c : {
           Case{"sent", false, false, false,
                "  012.003 GARCIA PUIG, ANNA                4      1.234,56"},
           Case{"left out", true, false, false,
                "- 012.003 GARCIA PUIG, ANNA                4      1.234,56"},
           Case{"excluded", true, true, false,
                "X 012.003 GARCIA PUIG, ANNA                4      1.234,56"},
           Case{"with the letter log", false, false, true,
                "  012.003 GARCIA PUIG, ANNA                4      1.234,56  2 8/11/2026"},
       }) {
    SCOPED_TRACE(c.name);
    line.LeftOut = c.left_out;
    line.Excluded = c.excluded;
    EXPECT_EQ(ReviewLineText(line, c.with_log), c.text);
  }
}

}  // namespace
}  // namespace zem::testing
