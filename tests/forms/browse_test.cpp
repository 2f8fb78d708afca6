/*
 * Drives the pick lists of a form through RunBrowse and RunScreen over in-memory record files,
 * feeding keys and scripts to the console. BrowseTest loads kForm and installs the keyboard's
 * Calculator hook as a probe. When the calculator's key is read during a list, the probe notes
 * screen rows 5 to 12, the highlighted list row, the browse work file and the properties file's
 * lock mode. The tests compare these notes once the run returns. Each test adds its records before
 * it pushes keys and runs.
 */
#include "forms/browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/dates.h"
#include "forms/browse_file.h"
#include "forms/form_engine.h"
#include "forms/form_tables.h"
#include "forms_fixture.h"
#include "storage/record_ops.h"
#include "support/memory_records.h"

namespace zem::testing {
namespace {

using namespace keys;

// Screen 1: a text code (list 1), a note, a property (list 2) and a unit (list 3). Screen 2:
// the filter of list 1. Lists: 1 texts by group, 2 properties with the units as sub-list,
// 3 the units of the property in field 3.
const std::string kForm =
    "2,4\n"
    "\"d,1b,4800,5000,3e00\"\n"
    "4,0,0,0,0,0\n"
    "2,1,T: ,8,0,0,0,5,1,\"\"\n"
    "4,1,X: ,1,0,0,0,0,0,\"\"\n"
    "5,1,F: ,4,0,0,0,0,2,\"\"\n"
    "6,1,D: ,3,0,0,0,0,3,\"\"\n"
    "\"d,1b\"\n"
    "1,0,14,5,16,40\n"
    "1,1,Grup: ,8,0,0,0,0,0,\"\"\n"
    "3\n"
    "60,1,5,5,10,45,2,\"_Grup____Codi\",0\n"
    "506,0,5,5,9,30,0,\"Finques\",3\n"
    "507,0,5,5,12,60,0,\"Departaments\",0\n";

constexpr int kListRow = 6;  // the first list row of every list (window top 5)
constexpr int kListColumn = 6;

class BrowseTest : public RecordsFormTest {
 protected:
  BrowseTest() {
    Load(kForm);
    Keyboard().Calculator = [this] {
      rows.clear();
      highlighted = 0;
      // Rows 5 to 12 are stored in order, so rows[0] is the frame line with the heading and
      // rows[1] is the first list line.
      for (int row = kListRow - 1; row <= kListRow + 6; ++row) rows.push_back(Row(row));
      for (int row = kListRow; row <= kListRow + 6; ++row) {
        // The highlight is found by the role-4 attribute in the list column; highlighted stays 0
        // when no list row carries it.
        if (services.console.CellAt(row, kListColumn).attr == RoleAttribute(4)) highlighted = row;
      }
      // "(none)" tells a missing work file apart from an empty one.
      work_file = services.files.Exists(BrowseFile::Path())
                      ? services.files.Contents(BrowseFile::Path())
                      : "(none)";
      const int slot = FindFileSlot(kPropertiesFileId);
      // A slot of 0 or below is treated as not found and gives -1.
      lock_mode = slot > 0 ? OpenFiles().Slots[slot].LockMode : -1;
      return std::string();
    };
  }

  // Two texts share the group CARTES, and one sits in CARTES2, which begins with the same letters.
  // This way both prefix filtering and repeated groups can be seen.
  void AddTextsFile() {
    AddTexts({TextRecord("RECCAT", "Recordatori ca", "CARTES"),
              TextRecord("CAPCAL",
                         "Cap\x87"
                         "alera",
                         "BLOCS"),
              TextRecord("ZZZ", "Altre", "CARTES2"),
              TextRecord("RECCAS", "Recordatori es", "CARTES")});
  }
  // Properties are numbered 1 to count, so a count of 0 leaves the file empty.
  void AddProperties(int count) {
    std::vector<std::string> records;
    for (int n = 1; n <= count; ++n)
      records.push_back(PropertyRecord(n, "Carrer " + std::to_string(n), "", ""));
    AddFile(kPropertiesFileId, "FinquesV", 160, {{{1, 2, 0}}}, records);
  }
  // Property 12 has one unit and property 13 has two, so the sub-list of 13 has a second line to
  // reach.
  void AddUnits() {
    AddFile(kUnitsFileId, "DepartaV", 200, {{{1, 2, 0}, {3, 2, 0}}},
            {UnitRecord(12, 1, "Puig*Joan", "1r 1a"), UnitRecord(13, 1, "Font*Anna", "Baixos"),
             UnitRecord(13, 2, "Roca*Pere", "1r")});
  }
  // The list row's text inside the frame, from the noted rows.
  std::string ListRow(int row, size_t width) const {
    // rows[0] is row 5, hence the +1, and column 6 is string index 5.
    return rows[static_cast<size_t>(row - kListRow + 1)].substr(kListColumn - 1, width);
  }

  std::vector<std::string> rows;  // rows 5 to 12 when the calculator's key was read
  int highlighted = 0;
  std::string work_file;
  int lock_mode = -1;
};

struct FilterCase {
  const char* name;
  std::string filter;
  std::vector<std::string> lines;  // list rows 1 to 4, 20 columns
};

class TextsListTest : public BrowseTest, public ::testing::WithParamInterface<FilterCase> {};

// The filter is typed into screen 2, Enter starts the list, and the calculator's key takes the
// snapshot. The list then ends with -1, and its work file is gone.
TEST_P(TextsListTest, ListsTheTextsWhoseKeyBeginsWithTheFilterAndShowsEachGroupOnce) {
  const FilterCase& c = GetParam();
  AddTextsFile();
  services.console.PushKeys(c.filter);
  PushKeys({kEnter, kAltX});
  int16_t result = 0;
  RunBrowse(1, result);
  EXPECT_EQ(result, -1);
  ASSERT_EQ(rows.size(), 8u);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(ListRow(kListRow + n, 20), c.lines[n]) << n;
  EXPECT_FALSE(services.files.Exists(BrowseFile::Path()));
}

const std::string kNoLine(20, ' ');

// A group is written only on the first of its lines, so RECCAT, listed under RECCAS, has a blank
// group column. The typed filter matches keys that begin with it in capitals, so "cartes" also
// brings in CARTES2.
INSTANTIATE_TEST_SUITE_P(
    Filters, TextsListTest,
    ::testing::Values(FilterCase{"All",
                                 "",
                                 {"BLOCS     CAPCAL    ", "CARTES    RECCAS    ",
                                  "          RECCAT    ", "CARTES2   ZZZ       "}},
                      FilterCase{"OneGroupAndItsLongerNeighbour",
                                 "cartes",
                                 {"CARTES    RECCAS    ", "          RECCAT    ",
                                  "CARTES2   ZZZ       ", kNoLine}},
                      FilterCase{"NoText", "XYZ", {kNoLine, kNoLine, kNoLine, kNoLine}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each work-file entry holds, in order: the 4-byte little-endian position of the entry before it
// (0 for the first), the 4-byte record position, a 2-byte little-endian length, and the line. The
// line is the group plus two blanks (or ten blanks for a repeated group), then the code, two
// blanks and the description, all taken from the record area.
TEST_F(BrowseTest, TheWorkFileHoldsEveryListedLineWithItsRecordPosition) {
  AddTextsFile();
  PushKeys({kEnter, kAltX});
  int16_t result = 0;
  RunBrowse(1, result);
  std::string expected;
  uint32_t previous = 0;
  for (const char* code : {"CAPCAL", "RECCAS", "RECCAT", "ZZZ"}) {
    ASSERT_EQ(FindByKey(kTextsFileId, 0, Fit(code, 8), 0), 0);
    const uint32_t record = GetPosition(kTextsFileId);
    const std::string& area = areas_[kTextsFileId];
    // previous == 0 marks the first entry, whose group always shows; only RECCAT repeats its
    // group.
    const bool shown = previous == 0 || std::string(code) != "RECCAT";
    const std::string line = (shown ? area.substr(48, 8) + "  " : std::string(10, ' ')) +
                             area.substr(0, 8) + "  " + area.substr(8, 40);
    // Positions count from 1, so the first entry is at 1 and each later one at its byte offset
    // plus 1. That value becomes the next entry's back link.
    const uint32_t position = static_cast<uint32_t>(expected.size()) + 1;
    for (uint32_t value : {previous, record})
      for (int i = 0; i < 4; ++i) expected += static_cast<char>((value >> (8 * i)) & 0xff);
    expected += static_cast<char>(line.size() & 0xff);
    expected += static_cast<char>(line.size() >> 8);
    expected += line;
    previous = position;
  }
  EXPECT_EQ(work_file, expected);
}

struct SidewaysCase {
  const char* name;
  const char* script;   // after the filter screen's Enter
  std::string heading;  // the top frame line, columns 5 to 45
  std::string first;    // list row 1, its first 12 columns
};

class SidewaysTest : public BrowseTest, public ::testing::WithParamInterface<SidewaysCase> {};

TEST_P(SidewaysTest, StepsByEightWhileALineReachesFurtherAndShowsArrows) {
  // Every line is 60 long in a list 39 wide: 21 more; offsets 1, 9, 17 and 25.
  const SidewaysCase& c = GetParam();
  AddTextsFile();
  // "E" presses Enter on the empty filter screen; the script's R and L keys then step the list
  // sideways.
  PushScript(std::string("E") + c.script);
  PushKey(kAltX);
  int16_t result = 0;
  RunBrowse(1, result);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].substr(4, 41), c.heading);
  EXPECT_EQ(ListRow(kListRow, 12), c.first);
}

// kStart carries a mark only at its right end, and kEnd only at its left end, since text lies
// beyond on just those sides. One step from the start shows both marks.
const std::string kStart = "\xc9 Grup    Codi" + std::string(26, '\xcd') + "\x10";
const std::string kEnd = "\x11" + std::string(39, '\xcd') + "\xbb";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Steps, SidewaysTest,
    ::testing::Values(
        SidewaysCase{"Start", "", kStart, "BLOCS     CA"},
        SidewaysCase{"OneStep", "R", "\x11 Codi" + std::string(34, '\xcd') + "\x10", "  CAPCAL    "},
        SidewaysCase{"ThreeStepsReachTheEnd", "RRR", kEnd, "alera       "},
        SidewaysCase{"AFourthStepDoesNothing", "RRRR", kEnd, "alera       "},
        SidewaysCase{"BackToTheStart", "RRLLL", kStart, "BLOCS     CA"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ScrollCase {
  const char* name;
  const char* script;
  std::vector<std::string> numbers;  // the three list rows' first 3 columns
  int highlighted;                   // list row, from 1
};

class ScrollTest : public BrowseTest, public ::testing::WithParamInterface<ScrollCase> {};

// The properties list shows three rows at a time. In the scripts, D is Down, U is Up, N is PgDn
// and P is PgUp. Down on the last line, and PgDn with no lines beyond, change nothing.
TEST_P(ScrollTest, MovesThroughSevenPropertiesThreeAtATime) {
  const ScrollCase& c = GetParam();
  AddProperties(7);
  PushScript(c.script);
  PushKey(kAltX);
  int16_t result = 0;
  RunBrowse(2, result);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ListRow(kListRow + n, 3), c.numbers[n]) << n;
  // highlighted holds a screen row; subtracting kListRow and adding 1 turns it into a list row
  // counted from 1.
  EXPECT_EQ(highlighted - kListRow + 1, c.highlighted);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollTest,
    ::testing::Values(
        ScrollCase{"UpOnTheFirstLineDoesNothing", "U", {"001", "002", "003"}, 1},
        ScrollCase{"DownMovesTheHighlight", "DD", {"001", "002", "003"}, 3},
        ScrollCase{"DownOnTheBottomRowScrolls", "DDD", {"002", "003", "004"}, 3},
        ScrollCase{"UpOnTheTopRowScrolls", "DDDUUU", {"001", "002", "003"}, 1},
        ScrollCase{"PgDnShowsTheNextPage", "N", {"004", "005", "006"}, 1},
        ScrollCase{"PgDnToTheLastLine", "NN", {"007", "   ", "   "}, 1},
        ScrollCase{"PgDnWithoutMoreLinesDoesNothing", "NNN", {"007", "   ", "   "}, 1},
        ScrollCase{"PgUpGoesBackAPage", "DNP", {"001", "002", "003"}, 2},
        ScrollCase{"DownOnTheLastLineDoesNothing", "DDDDDDD", {"005", "006", "007"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(BrowseTest, APickListOverAnEmptyFileShowsItsHeadingAndCancelsOnEnter) {
  // Over an empty file the calculator's key is read first and then Enter. The list still shows its
  // title in the frame, returns -1, removes its work file and closes its window.
  AddProperties(0);
  PushKeys({kAltX, kEnter});
  int16_t result = 0;
  RunBrowse(2, result);
  EXPECT_EQ(rows[0].substr(4, 9),
            "\xc9"
            "Finques\xcd");
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ListRow(kListRow + n, 24), std::string(24, ' '));
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(services.files.Exists(BrowseFile::Path()));
  EXPECT_EQ(Windows().WindowDepth, 0);
}

TEST_F(BrowseTest, EscTypedDuringTheReadingStopsItAndKeepsTheLinesRead) {
  AddProperties(7);
  services.console.Push(platform::InputEvent{});  // nothing typed while the first record is read
  services.console.Push(platform::InputEvent{});
  // X (Esc) arrives while records are still being read and stops the reading; D and E then act on
  // the lines already listed.
  PushScript("XDDE");
  int16_t result = -1;
  RunBrowse(2, result);
  EXPECT_EQ(result, 0);
  // The properties area still holds the last record read, whose key unpacks to 0002, so the
  // reading stopped after the second record.
  EXPECT_EQ(UnpackDigits(areas_[kPropertiesFileId].substr(0, 2)), "0002");
}

TEST_F(BrowseTest, TheLockModeIsZeroWhileTheListReadsAndComesBackAfterwards) {
  AddProperties(2);
  // Lock mode "a" shows as 1 in the slot. The probe sees 0 during the list, and the empty stack
  // shows the saved mode was taken back off.
  SetLockMode(kPropertiesFileId, "a");
  PushKey(kAltX);
  int16_t result = 0;
  RunBrowse(2, result);
  EXPECT_EQ(lock_mode, 0);
  EXPECT_EQ(OpenFiles().Slots[FindFileSlot(kPropertiesFileId)].LockMode, 1);
  EXPECT_TRUE(OpenFiles().LockModeStack.empty());
}

TEST_F(BrowseTest, F4StoresTheChosenKeyAndMovesOn) {
  AddProperties(13);
  AddUnits();
  // Property: PgDn, PgDn and two Downs reach 013; then the units of 013: the second, 002.
  PushScript(
      "DD4NNDDDDDDE"
      "4DE");
  int16_t key = 0;
  RunScreen(1, 0, 0, key);
  EXPECT_EQ(key, kEnter);  // the choice on the last field ends the screen
  // Field 3 is four wide, so the chosen 013 is padded with one blank.
  EXPECT_EQ(FieldValue(1, 3), "013 ");
  EXPECT_EQ(FieldValue(1, 4), "002");
}

TEST_F(BrowseTest, ACancelledListBeepsAndTheFieldIsEditedAgain) {
  AddTextsFile();
  PushScript(
      "4X"
      "reccatEXX");  // Esc on the filter screen, then a code typed
  int16_t key = 0;
  RunScreen(1, 0, 0, key);
  // The cancelled list beeps once, and the code typed afterwards is stored in capitals, padded to
  // the field's eight characters.
  EXPECT_EQ(services.console.beeps(), 1);
  EXPECT_EQ(FieldValue(1, 1), "RECCAT  ");
  // A text code shows its description on the row below.
  EXPECT_EQ(TextAt(3, 4, 14), "Recordatori ca");
}

TEST_F(BrowseTest, ALineChosenInTheSubListGoesToTheFieldThatOffersTheSubList) {
  AddProperties(13);
  AddUnits();
  SetFieldValue(1, 3, "13");
  // F4 on the property, F4 again in its list: the units of 13; the first goes to the unit
  // field and the property field is edited again (x typed there).
  PushScript("DD44ExEXX");
  int16_t key = 0;
  RunScreen(1, 0, 0, key);
  EXPECT_EQ(FieldValue(1, 4), "001");
  // The x typed at the field's start goes in front of the 13 already there.
  EXPECT_EQ(FieldValue(1, 3), "x13 ");
  // Both lists' windows are closed again.
  EXPECT_EQ(Windows().WindowDepth, 0);
}

}  // namespace
}  // namespace zem::testing
