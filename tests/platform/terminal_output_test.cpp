/*
 * Checks the pieces that show the console's cell grid on a terminal. ChangedRuns compares two
 * frames captured from a MemoryConsole and gives row-ordered runs of cells to redraw. AnsiColour
 * and ColoursFor turn console colour numbers and attribute bytes into terminal colours for
 * terminals with 256, 16, 8 or no colours, and PairNumber numbers each foreground and background
 * pair. PlaceScreen decides whether the grid fits the terminal's size, and EnlargeRequest words
 * the request to enlarge it when it does not.
 */
#include "platform/terminal_output.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "support/case_name.h"

namespace zem::platform {
namespace {

// Row and column are 1-based: the bottom-right case writes at 25, 80.
struct Change {
  int row;
  int column;
  Cell cell;
};

// A run reduced to its place and length, so that the expected runs can be compared with ==.
struct Span {
  int row;
  int column;
  int length;
  bool operator==(const Span&) const = default;
};

struct DiffCase {
  const char* name;
  std::vector<Change> changes;
  // Unchanged cells between two changes on one row are taken into a single run when there are
  // fewer of them than join_gap. With 0, only adjacent changes join.
  int join_gap;
  std::vector<Span> expected;
};

class ChangedRunsTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(ChangedRunsTest, FindsOnlyChangedCells) {
  MemoryConsole console;
  // The capture taken before any change, from a fresh console, stands for what the terminal
  // already shows.
  Frame shown = CaptureFrame(console);
  for (const Change& change : GetParam().changes) {
    console.SetCell(change.row, change.column, change.cell);
  }
  Frame wanted = CaptureFrame(console);
  std::vector<CellRun> runs = ChangedRuns(shown, wanted, GetParam().join_gap);

  std::vector<Span> spans;
  for (const CellRun& run : runs) {
    spans.push_back({run.row, run.column, static_cast<int>(run.cells.size())});
    // A run carries the cells to show, exactly as the console holds them now.
    for (size_t i = 0; i < run.cells.size(); ++i) {
      EXPECT_EQ(run.cells[i], console.CellAt(run.row, run.column + static_cast<int>(i)));
    }
  }
  EXPECT_EQ(spans, GetParam().expected);

  // Applying the runs to the old frame gives the new one.
  Frame patched = shown;
  for (const CellRun& run : runs) {
    for (size_t i = 0; i < run.cells.size(); ++i) {
      // A frame is one row-major array, and rows and columns are 1-based. For example, row 2,
      // column 5 is index (2 - 1) * 80 + 5 - 1 = 84 when kColumns is 80.
      patched[(run.row - 1) * Console::kColumns + run.column - 1 + i] = run.cells[i];
    }
  }
  // Unchanged cells taken into a joined run hold the same values as before, so patching with them
  // must still give the wanted frame.
  EXPECT_TRUE(patched == wanted);
}

// A fresh console holds spaces with attribute 7, as the same_value_written_again case relies on.
// kA differs from that only in its character, and kBlue only in its attribute.
const Cell kA{'A', 7};
const Cell kBlue{' ', 0x17};

// With a gap of 4, changes at columns 5 and 9 leave 3 unchanged cells between them and join into
// one run of 5. Changes at 5 and 10 leave 4 unchanged cells and stay apart. Runs never go past the
// end of a row, and they come out in row order whatever order the cells were written in.
const DiffCase kDiffCases[] = {
    {"nothing_changed", {}, 4, {}},
    {"same_value_written_again", {{3, 3, Cell{' ', 7}}}, 4, {}},
    {"one_cell", {{1, 1, kA}}, 4, {{1, 1, 1}}},
    {"colour_only_change", {{5, 10, kBlue}}, 4, {{5, 10, 1}}},
    {"adjacent_cells", {{2, 5, kA}, {2, 6, kA}, {2, 7, kA}}, 4, {{2, 5, 3}}},
    {"small_gap_joined", {{2, 5, kA}, {2, 9, kA}}, 4, {{2, 5, 5}}},
    {"wide_gap_split", {{2, 5, kA}, {2, 10, kA}}, 4, {{2, 5, 1}, {2, 10, 1}}},
    {"no_joining", {{2, 5, kA}, {2, 6, kA}, {2, 8, kA}}, 0, {{2, 5, 2}, {2, 8, 1}}},
    {"last_column_and_next_row", {{4, 80, kA}, {5, 1, kA}}, 4, {{4, 80, 1}, {5, 1, 1}}},
    {"bottom_right_corner", {{25, 80, kA}}, 4, {{25, 80, 1}}},
    {"rows_in_order", {{9, 2, kA}, {3, 70, kA}}, 4, {{3, 70, 1}, {9, 2, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Diff, ChangedRunsTest, ::testing::ValuesIn(kDiffCases),
                         [](const ::testing::TestParamInfo<DiffCase>& info) {
                           return std::string(info.param.name);
                         });

// Clearing with new colours changes every cell. With the default join gap, this gives one run per
// row, starting at column 1 and holding all kColumns cells.
TEST(ChangedRuns, FullRepaintIsOneRunPerRow) {
  MemoryConsole console;
  Frame shown = CaptureFrame(console);
  console.SetColours(15, 1);
  console.Clear();
  std::vector<CellRun> runs = ChangedRuns(shown, CaptureFrame(console));
  ASSERT_EQ(runs.size(), static_cast<size_t>(Console::kRows));
  for (int row = 1; row <= Console::kRows; ++row) {
    EXPECT_EQ(runs[row - 1].row, row);
    EXPECT_EQ(runs[row - 1].column, 1);
    EXPECT_EQ(runs[row - 1].cells.size(), static_cast<size_t>(Console::kColumns));
  }
}

// Console colour numbers against the terminal's: blue/red and cyan/brown swap places.
struct ColourCase {
  int console;
  int terminal;
};

class AnsiColourTest : public ::testing::TestWithParam<ColourCase> {};

// Console numbers 1 and 4 trade places, and so do 3 and 6. The bright colours 9 and 12, and 11 and
// 14, trade places the same way, 8 above their dim partners.
TEST_P(AnsiColourTest, MapsConsoleOrderToTerminalOrder) {
  EXPECT_EQ(AnsiColour(GetParam().console), GetParam().terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Palette, AnsiColourTest,
    ::testing::Values(ColourCase{0, 0}, ColourCase{1, 4}, ColourCase{2, 2}, ColourCase{3, 6},
                      ColourCase{4, 1}, ColourCase{5, 5}, ColourCase{6, 3}, ColourCase{7, 7},
                      ColourCase{8, 8}, ColourCase{9, 12}, ColourCase{10, 10}, ColourCase{11, 14},
                      ColourCase{12, 9}, ColourCase{13, 13}, ColourCase{14, 11},
                      ColourCase{15, 15}),
    [](const auto& info) {
      return zem::testing::CaseName(info.index, {std::to_string(info.param.console)});
    });

struct AttributeCase {
  const char* name;
  uint8_t attribute;
  // This is the terminal's colour count, and 0 means a terminal without colour. The attribute's
  // low nibble is the foreground and its high nibble the background, so 0x1f is colour 15 on
  // colour 1.
  int colours;
  int foreground;
  int background;
  bool bold;
  bool reverse;
};

class ColoursForTest : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(ColoursForTest, ChoosesTerminalColours) {
  const AttributeCase& c = GetParam();
  TerminalColours got = ColoursFor(c.attribute, c.colours);
  EXPECT_EQ(got.bold, c.bold) << c.name;
  EXPECT_EQ(got.reverse, c.reverse) << c.name;
  // Coloured terminals use a pair from the 16-colour palette when they have at least 16 colours,
  // and from the 8-colour palette otherwise. A terminal without colour gets pair 0.
  if (c.colours > 0) {
    EXPECT_EQ(got.foreground, c.foreground) << c.name;
    EXPECT_EQ(got.background, c.background) << c.name;
    EXPECT_EQ(got.pair, PairNumber(c.foreground, c.background, c.colours >= 16 ? 16 : 8)) << c.name;
  } else {
    EXPECT_EQ(got.pair, 0) << c.name;
  }
}

// For 0x4e on 256 colours, foreground 14 maps to 11 and background 4 maps to 1. On 8 colours the
// bright 14 loses 8, giving 6, which maps to 3 and is shown bold. In 0x97 the bright background 9
// becomes 4 with no bold, because only foreground brightness becomes bold. Without colour, 0x70 is
// shown reversed and 0x0f bold.
const AttributeCase kAttributeCases[] = {
    {"white_on_blue_16", 0x1f, 256, 15, 4, false, false},
    {"grey_on_black_16", 0x07, 16, 7, 0, false, false},
    {"yellow_on_red_16", 0x4e, 256, 11, 1, false, false},
    {"black_on_cyan_16", 0x30, 256, 0, 6, false, false},
    {"white_on_blue_8_is_bold", 0x1f, 8, 7, 4, true, false},
    {"yellow_on_red_8_is_bold_brown", 0x4e, 8, 3, 1, true, false},
    {"bright_background_8_loses_brightness", 0x97, 8, 7, 4, false, false},
    {"mono_black_on_grey_reversed", 0x70, 0, 0, 0, false, true},
    {"mono_bright_white_bold", 0x0f, 0, 0, 0, true, false},
    {"mono_grey_on_black_plain", 0x07, 0, 0, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Attributes, ColoursForTest, ::testing::ValuesIn(kAttributeCases),
                         [](const ::testing::TestParamInfo<AttributeCase>& info) {
                           return std::string(info.param.name);
                         });

// For both palette sizes, every foreground and background pair gets a different number from 0 to n
// * n - 1, so PairNumber is one-to-one onto that range.
TEST(PairNumber, EveryCombinationHasItsOwnPairWithinThePalette) {
  for (int n : {8, 16}) {
    std::set<int> seen;
    for (int foreground = 0; foreground < n; ++foreground) {
      for (int background = 0; background < n; ++background) {
        int pair = PairNumber(foreground, background, n);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, n * n);
        seen.insert(pair);
      }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n * n));
    EXPECT_EQ(PairNumber(7, 0, n), 0) << "white on black must be the terminal's pair 0";
  }
}

struct PlacementCase {
  int rows;
  int columns;
  bool fits;
};

class PlaceScreenTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceScreenTest, FitsOnlyWhenLargeEnough) {
  // When the terminal is large enough, top and left place the whole grid inside the terminal's
  // rows and columns.
  Placement placement = PlaceScreen(GetParam().rows, GetParam().columns);
  EXPECT_EQ(placement.fits, GetParam().fits);
  if (placement.fits) {
    EXPECT_LE(placement.top + Console::kRows, GetParam().rows);
    EXPECT_LE(placement.left + Console::kColumns, GetParam().columns);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlaceScreenTest,
                         ::testing::Values(PlacementCase{25, 80, true},
                                           PlacementCase{30, 100, true},
                                           PlacementCase{24, 80, false},
                                           PlacementCase{25, 79, false},
                                           PlacementCase{0, 0, false}),
                         [](const auto& info) {
                           const auto& c = info.param;
                           return zem::testing::CaseName(
                               info.index, {std::to_string(c.rows), std::to_string(c.columns)});
                         });

TEST(EnlargeRequest, NamesNeededAndCurrentSize) {
  // Both sizes are named columns first: the 70 columns and 20 rows given here appear as 70 x 20.
  std::string text = EnlargeRequest(20, 70);
  EXPECT_NE(text.find("80 x 25"), std::string::npos) << text;
  EXPECT_NE(text.find("70 x 20"), std::string::npos) << text;
}

}  // namespace
}  // namespace zem::platform
