/*
 * Tests the template merge end to end: how template names become file paths, how include lines
 * name other templates, how field codes are replaced from merge data, and how a merged letter
 * turns into print-file records. The helpers build merge-data entries, split the print file into
 * records and rebuild the printed lines from the text records. The fixture collects problem
 * reports in a vector instead of showing them, and opens the print file before every test.
 * Templates and merge data live in the in-memory file service, and records are read back only
 * after pending ones are written. Table-driven tests reset printing and reopen the print file for
 * each case, so records from one case never reach the next.
 */
#include "mailing/template_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailing/field_codes.h"
#include "mailing/merge_table.h"
#include "mailing/print_file.h"
#include "platform/services.h"
#include "startup/session.h"
#include "support/merge_fixture.h"

namespace zem {
namespace {

// One entry of a merge data file: name line, value, byte 255.
std::string Entry(const std::string& name, const std::string& value) {
  // Example: Entry("DES1", "a") gives "\x7fDES1\r\na\xff\r\n", which is two table lines: the name
  // line and the value line ending in byte 255.
  return "\x7f" + name + "\r\n" + value + "\xff\r\n";
}

// Splits the print file into its records (the device record left out).
std::vector<std::string> SplitRecords(const std::string& bytes) {
  // Each record ends with CRLF. Bytes after the last CRLF form no record and are dropped.
  std::vector<std::string> records;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    records.push_back(bytes.substr(start, end - start));
  // The first record is the device record. Empty input yields no records, so the erase is guarded.
  if (!records.empty()) records.erase(records.begin());
  return records;
}

bool IsTextRecord(const std::string& record) {
  // Text records look like " 0 ,a, 0 ". A leading '-' allows a negative column. Command records
  // such as "JUSE", "*@" or "PAGE 66 " fail this test.
  return !record.empty() && (record[0] == ' ' || record[0] == '-');
}

int NumberField(const std::string& field) {
  // std::stoi skips leading blanks and stops at the trailing one, so " 1 " gives 1. A field with
  // no digits throws.
  return std::stoi(field);
}

// The printed lines: the texts of the text records joined up to each record with line ends.
std::vector<std::string> PrintedLines(const std::vector<std::string>& records) {
  std::vector<std::string> lines;
  std::string current;
  for (const std::string& record : records) {
    if (!IsTextRecord(record)) continue;
    // The text lies between the first and the last comma, so commas inside it survive. Example: "
    // 11 ,1/1/2024      10,00   , 0 " yields "1/1/2024      10,00   ".
    size_t first = record.find(',');
    size_t last = record.rfind(',');
    current += record.substr(first + 1, last - first - 1);
    // The last field counts line ends. Zero means the next record continues the same printed line,
    // as style commands split a line into several records.
    if (NumberField(record.substr(last + 1)) > 0) {
      // Text after the final record with a line end never reaches the result.
      lines.push_back(current);
      current.clear();
    }
  }
  return lines;
}

// Lines as the page shows them: trailing blanks removed, empty lines dropped.
std::vector<std::string> VisibleLines(const std::vector<std::string>& records) {
  std::vector<std::string> lines;
  for (std::string line : PrintedLines(records)) {
    // For an all-blank line find_last_not_of returns npos, and npos + 1 wraps to 0. The whole line
    // is erased and then dropped below.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

int Count(const std::vector<std::string>& records, const std::string& record) {
  int n = 0;
  // Only records equal byte for byte are counted.
  for (const std::string& r : records) n += r == record ? 1 : 0;
  return n;
}

class TemplateMergeTest : public testing::MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    // Reports go into problems_ so tests can count them. DefaultReportShowsAMessageAndWaitsForAKey
    // clears this to reach the console path.
    merge_.Reporter = [this](const std::string& text) { problems_.push_back(text); };
    // ASSERT inside SetUp stops the test before its body runs if the print file cannot be opened.
    ASSERT_TRUE(OpenPrintFile("LPT1"));
  }
  void AddTemplate(const std::string& name, const std::string& bytes) {
    // TemplatePath resolves a bare name to C:\VAK\TEXTOS\<name>.txt, and the tests rely on the
    // file service finding this entry under that path.
    services_.files.AddFile("/VAK/TEXTOS/" + name + ".txt", bytes);
  }
  void AddMergeData(const std::string& bytes) {
    // Merge's default merge path, C:\VAK\TMP\merge.tmp, names this file.
    services_.files.AddFile("/VAK/TMP/merge.tmp", bytes);
  }
  std::vector<std::string> Records() {
    // Records still pending are written first, or the last of them would be missing from the
    // file's contents.
    WritePendingRecords();
    return SplitRecords(services_.files.Contents("/VAK/TMP/vakprint.tmp"));
  }
  bool Merge(const std::string& name, const std::string& merge_path = "C:\\VAK\\TMP\\merge.tmp") {
    // An empty merge_path reads no merge data, so field codes stay in the text
    // (EmptyMergePathLeavesCodes).
    return MergeTemplate(merge_, name, merge_path, true);
  }

  std::vector<std::string> problems_;
  MergeEngine merge_;
};

TEST_F(TemplateMergeTest, TemplatePaths) {
  struct Case {
    const char* name;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"D:\\LETTERS\\NOTICE", "D:\\LETTERS\\NOTICE.txt"},
      {"NOTICE", "C:\\VAK\\TEXTOS\\NOTICE.txt"},
      {"NOTICE   ", "C:\\VAK\\TEXTOS\\NOTICE.txt"},
      {"  NOTICE", "C:\\VAK\\TEXTOS\\  NOTICE.txt"},
      {"SUB\\NOTICE ", "SUB\\NOTICE.txt"},
      {"A:", "A:.txt"},
      {"", "C:\\VAK\\TEXTOS\\.txt"},
      {"   ", "C:\\VAK\\TEXTOS\\.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplatePath(c.name), c.path) << "'" << c.name << "'";
}

TEST_F(TemplateMergeTest, IncludedNames) {
  struct Case {
    const char* line;
    const char* name;
  };
  // The name starts after the two-byte "@+" or "#+". Blanks, '.', '"', byte 0x82, '|', '\\', '*'
  // and ':' end it, while letters, digits, '-', '_' and '~' belong to it.
  const std::vector<Case> cases = {
      {"@+PEU", "PEU"},
      {"#+PEU FINAL", "PEU"},
      {"@+PEU.TXT", "PEU"},
      {"@+A\"B", "A"},
      {"@+AB\x82"
       "C",
       "AB"},
      {"@+", ""},
      {"@+X|Y", "X"},
      {"#+Ab-c_d", "Ab-c_d"},
      {"@+a\\b", "a"},
      {"@+x*y", "x"},
      {"@+k~l", "k~l"},
      {"@+n:o", "n"},
  };
  for (const Case& c : cases) EXPECT_EQ(IncludedName(c.line), c.name) << c.line;
}

TEST(FieldCodesTest, ValuesReplaceTheirCodes) {
  const std::string data = Entry("DES1", "  Joan Puig  ") + Entry("DES2", "Carrer Major 3") +
                           Entry("DES10", "ten") + Entry("NUMREB", "   4");
  struct Case {
    const char* line;
    const char* result;
  };
  // '@' trims the value on both sides, while '#' keeps it as stored. Names match without case. A
  // code must match a whole name: "@DES10" takes the DES10 entry, and "@DES100" stays although
  // DES1 and DES10 are prefixes of it.
  const std::vector<Case> cases = {
      {"Sr. @DES1.", "Sr. Joan Puig."},
      {"Sr. #DES1.", "Sr.   Joan Puig  ."},
      {"@des1", "Joan Puig"},
      {"@Des2, @DES1", "Carrer Major 3, Joan Puig"},
      {"@DES1@DES2", "Joan PuigCarrer Major 3"},
      {"@DES10", "ten"},
      {"@DES100", "@DES100"},
      {"@FEC2 stays", "@FEC2 stays"},
      {"mail: a@b.cat", "mail: a@b.cat"},
      {"a @ b # c", "a @ b # c"},
      {"#NUMREB rebuts", "   4 rebuts"},
      {"@NUMREB rebuts", "4 rebuts"},
      {"no codes at all", "no codes at all"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    std::vector<std::string> emitted;
    ReplaceFieldCodes(line, data, [&](const std::string& text) { emitted.push_back(text); });
    EXPECT_EQ(line, c.result) << c.line;
    // One-line values replace in place and emit nothing.
    EXPECT_TRUE(emitted.empty()) << c.line;
  }
}

// Name lines are found in file order from any line, without regard to case, wherever they
// stand (a value line that begins with byte 127 is a name line to the file's readers too).
TEST(MergeTableTest, FindsNamesInFileOrder) {
  // Table lines: 0 "\x7fDES1", 1 "a\xff", 2 "\x7fdes1", 3 "\x7fDES1\xff", 4 "\x7fX", 5 "\xff". The
  // entry after byte 0x1a is not read.
  const MergeTable table(Entry("DES1", "a") +
                         Entry("des1",
                               "\x7f"
                               "DES1") +
                         Entry("X", "") + "\x1a" + Entry("DES1", "after the end"));
  struct Case {
    const char* name;
    size_t from;
    size_t found;
  };
  const std::vector<Case> cases = {
      {"DES1", 0, 0}, {"Des1", 1, 2}, {"DES1", 3, 6}, {"des1\xff", 0, 3},
      {"X", 0, 4},    {"DES", 0, 6},  {"", 0, 6},
  };
  // Six lines, so the entry after byte 0x1a really is left out.
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table.line(3),
            "\x7f"
            "DES1\xff");
  for (const Case& c : cases) {
    EXPECT_EQ(table.FindName(c.name, c.from), c.found) << c.name << " from " << c.from;
  }
}

TEST(FieldCodesTest, MultiLineValues) {
  struct Case {
    const char* name;
    std::string data;
    const char* line;
    std::vector<std::string> emitted;
    const char* result;
  };
  // Every value line but the last is emitted, the first one joined to the text before the code.
  // The last line stays in the line, followed by the text after the code. '@' trims only the first
  // value line.
  const std::vector<Case> cases = {
      {"trimmed first line only",
       Entry("REL", "  a  \r\n  b  \r\n  c  "),
       "Ref: @REL.",
       {"Ref: a", "  b  "},
       "  c  ."},
      {"kept as stored", Entry("REL", "  a  \r\n  b  "), "Ref: #REL.", {"Ref:   a  "}, "  b  ."},
      {"no end byte before the end of the file",
       "\x7fREL\r\none\r\ntwo\r\n",
       "[@REL]",
       {"[one", "two"},
       "L]"},
      {"empty last line", Entry("REL", "x\r\ny\r\n"), "#REL", {"x", "y"}, ""},
  };
  // And again through one room for the earlier lines, kept from case to case as a run keeps it.
  std::string piece;
  // The second pass uses the MergeTable overload with one piece buffer shared by all cases, and it
  // must give the same results as the plain pass.
  for (bool kept_room : {false, true}) {
    for (const Case& c : cases) {
      std::string line = c.line;
      std::vector<std::string> emitted;
      const auto emit = [&](const std::string& text) { emitted.push_back(text); };
      if (kept_room) {
        ReplaceFieldCodes(line, MergeTable(c.data), emit, piece);
      } else {
        ReplaceFieldCodes(line, c.data, emit);
      }
      EXPECT_EQ(emitted, c.emitted) << c.name << (kept_room ? ", kept room" : "");
      EXPECT_EQ(line, c.result) << c.name << (kept_room ? ", kept room" : "");
    }
  }
}

TEST(FieldCodesTest, FileIsReadOnAfterAReplacement) {
  // After @A is replaced by "qB", the next entry's name B matches the text now standing after
  // the code's position, so it replaces "qB" in turn; #C is found on a fresh pass.
  const std::string data = Entry("A", "qB") + Entry("B", "R") + Entry("C", "c");
  std::string line = "@A #C";
  ReplaceFieldCodes(line, data, [](const std::string&) {});
  EXPECT_EQ(line, "R c");
}

TEST(FieldCodesTest, ValuesBringingTheirOwnCodesStop) {
  // Each replacement puts a fresh code right after the one replaced: without a limit the line
  // would grow for ever.
  const std::string data = Entry("A", "x@A");
  // With limit 1, "@A" becomes "x@A", which is 3 bytes. With 1000 it grows to 1002 bytes and
  // stops.
  for (int limit : {1, 10, 1000}) {
    std::string line = "@A";
    ReplaceFieldCodes(
        line, data, [](const std::string&) {}, limit);
    EXPECT_EQ(line.size(), 2u + static_cast<size_t>(limit)) << limit;  // each step adds one byte
  }
}

TEST_F(TemplateMergeTest, FirstPageLayoutAndHeaderColumn) {
  // The definition lines print nothing of their own here. The records then count 3 + 2 + 1 = 6
  // line ends, which matches CurrentLine.
  AddTemplate("CARTA", "\x7fLABC\r\n\x7fS3\r\nText\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  // "Text" plus 91 blanks fills the 95 columns of the default format. The last field, 1, ends the
  // line.
  const std::vector<std::string> expected = {
      "PAGE 66 ",     "*@",       "*e",   " 0 ,, 3 ",
      " 92 ,ABC, 2 ", " 1 ,, 0 ", "JUSE", " 0 ,Text" + std::string(91, ' ') + ", 1 ",
  };
  EXPECT_EQ(Records(), expected);
  // PageCount stays 0 for a letter that never breaks a page.
  EXPECT_EQ(merge_.PageCount, 0);
  EXPECT_EQ(Printing().CurrentLine, 6);
}

TEST_F(TemplateMergeTest, EachLetterStartsANewFirstPage) {
  AddTemplate("CARTA", "Hola\r\n");
  // An empty data file lets the default merge path open without supplying any fields.
  AddMergeData("");
  ASSERT_TRUE(Merge("CARTA"));
  ASSERT_TRUE(Merge("CARTA"));
  const auto records = Records();
  EXPECT_EQ(Count(records, "PAGE 66 "), 2);
  EXPECT_EQ(Count(records, "*@"), 2);
  EXPECT_EQ(Count(records, "*e"), 2);
}

TEST_F(TemplateMergeTest, FieldsAreMergedIntoTheLetter) {
  AddMergeData(Entry("DES1", "  Joan Puig  ") + Entry("DES2", "C. Major"));
  AddTemplate("CARTA", "Sr. @DES1\r\n#des1|\r\n@DES2 @FEC2\r\n");
  ASSERT_TRUE(Merge("CARTA"));
  EXPECT_EQ(VisibleLines(Records()),
            (std::vector<std::string>{"Sr. Joan Puig", "Joan Puig  |", "C. Major @FEC2"}));
}

TEST_F(TemplateMergeTest, EmptyMergePathLeavesCodes) {
  AddTemplate("CARTA", "Sr. @DES1\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  EXPECT_EQ(VisibleLines(Records()), std::vector<std::string>{"Sr. @DES1"});
}

std::string Encoded(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    auto b = static_cast<unsigned char>(c);
    // Bytes 33 to 222 map to 255 - b, which stays inside the same range. Example: 'H' (72) becomes
    // 183, and encoding twice gives the text back. Blanks, control bytes and bytes from 223 up are
    // unchanged.
    if (b > 32 && b < 223) c = static_cast<char>(255 - b);
  }
  return out;
}

// The expected lines show that decoding is on after the "\x7fC" line and off again after "\x7fCX".
// The code @DES1 is found only once its line is decoded.
TEST_F(TemplateMergeTest, DecodingSwitch) {
  AddMergeData(Entry("DES1", "Anna"));
  AddTemplate("CARTA",
              "\x7f"
              "C\r\n" +
                  Encoded("Hola @DES1") +
                  "\r\n\x7f"
                  "CX\r\nPlain\r\n");
  ASSERT_TRUE(Merge("CARTA"));
  EXPECT_EQ(VisibleLines(Records()), (std::vector<std::string>{"Hola Anna", "Plain"}));
}

TEST_F(TemplateMergeTest, RightAlignedFormatDefinition) {
  // Definition fields are two-digit left, two-digit right, three-character indent and an alignment
  // letter. "\x02" selects entry 1, which this definition filled.
  AddTemplate("CARTA",
              "\x7f"
              "0180005D\r\n\x02Hello world\r\nnext\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  EXPECT_EQ(merge_.Formats[1].Left, 1);
  EXPECT_EQ(merge_.Formats[1].Right, 80);
  EXPECT_EQ(merge_.Formats[1].Indent, 5);
  EXPECT_EQ(merge_.Formats[1].Alignment, 'D');
  const auto records = Records();
  // Both lines keep format 1: positioned at column 1, justified right, 80 columns wide.
  EXPECT_EQ(Count(records, " 1 ,, 0 "), 2);
  EXPECT_EQ(Count(records, "JUSD"), 2);
  const auto lines = PrintedLines(records);
  ASSERT_EQ(lines.size(), 3u);  // header line, then the two text lines
  // The width is right - left + 1, so 80 - 1 + 1 = 80. Example: "Hello world" is 11 bytes, which
  // leaves 69 blanks before it.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 80u) << i;
  EXPECT_EQ(lines[1], std::string(69, ' ') + "Hello world");
  EXPECT_EQ(lines[2], std::string(76, ' ') + "next");
}

TEST_F(TemplateMergeTest, NegativeIndentMovesTheLeftMargin) {
  AddTemplate("CARTA",
              "\x7f"
              "1060-04E\r\n\x02"
              "abc\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  EXPECT_EQ(Count(records, " 6 ,, 0 "), 1);  // left 10 less the hanging indent of 4
  // Column 6 to right margin 60 gives 60 - 6 + 1 = 55, so "abc" is followed by 52 blanks.
  EXPECT_EQ(PrintedLines(records).back(), "abc" + std::string(52, ' '));
}

TEST_F(TemplateMergeTest, TenthFormatDefinitionIsIgnored) {
  std::string text;
  // Definitions fill entries 1, 2, 3 and so on in order, and each sets Left to its own number. The
  // tenth has no entry left to fill.
  for (int i = 1; i <= 10; ++i) {
    text += "\x7f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "90000E\r\n";
  }
  AddTemplate("CARTA", text);
  ASSERT_TRUE(Merge("CARTA", ""));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(merge_.Formats[i].Left, i) << i;
  // Entry 0 is not touched by the definitions and reads as the standard 1 to 95 format.
  EXPECT_EQ(merge_.Formats[0].Left, 1);
  EXPECT_EQ(merge_.Formats[0].Right, 95);
}

TEST_F(TemplateMergeTest, SkipLines) {
  struct Case {
    int page_length;
    const char* line;
    int line_ends;  // from line 0 of a fresh page
  };
  // Every expected value is n - 1 taken % (page length - 6) with C++ '%', whose result keeps the
  // dividend's sign. It is left unwrapped when that divisor is 0. Example: page 20, "@.16": 15 %
  // 14 = 1.
  const std::vector<Case> cases = {
      {66, "@.70", 9},  // wraps round 60 lines: line 10
      {66, "#.5", 4},
      {66, "   @.60", 59},
      {66, "@.61", 0},
      {66, "@.0", -1},
      {66, "@.-3", -4},
      {20, "@.16", 1},
      {6, "@.20", 19},  // no body to wrap round
      // Shorter pages count round a negative divisor: 3 % -3 = 0, 4 % -3 = 1, 1 % -6 = 1.
      {3, "@.4", 0},
      {3, "@.5", 1},
      {0, "@.2", 1},
      {5, "@.3", 0},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh print state and a fresh engine, so line positions from one
    // case never reach the next.
    ResetPrinting();
    merge_ = MergeEngine{};
    ASSERT_TRUE(OpenPrintFile(""));
    // The page is begun beforehand, so the merge adds only the two records checked below.
    BeginPage(66);
    // "\x7fP<n>" sets the page length, as "PAGE 20 " in FullPagesBeginNewPages shows, and that
    // length is what the skip wraps round.
    AddTemplate("SKIP", "\x7fP" + std::to_string(c.page_length) + "\r\n" + c.line + "\r\n");
    ASSERT_TRUE(Merge("SKIP", ""));
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u) << c.line;
    // The skip writes an empty text record whose line-end field is the target line.
    EXPECT_EQ(records[1], " 0 ,," + PrintNumber(c.line_ends)) << c.page_length << c.line;
    EXPECT_EQ(Printing().CurrentLine, c.line_ends) << c.page_length << c.line;
  }
}

TEST_F(TemplateMergeTest, SkipLineAfterText) {
  AddTemplate("CARTA", "A\r\n@.70\r\nB\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  // Header ends on line 2, A on line 3; the skip moves to line 10 (index 9), where B stands.
  EXPECT_EQ(Count(records, " 0 ,, 6 "), 1);
  EXPECT_EQ(Printing().CurrentLine, 10);
}

TEST_F(TemplateMergeTest, MultiLineReceiptListSelectsFormatZero) {
  // Each item has ten leading blanks.
  const std::string items = std::string(10, ' ') + "1/1/2024      10,00   ";
  // Byte 1 at the start of the value selects entry 0, just as "\x02" selects entry 1.
  AddMergeData(Entry("RELPEN", "\x01" + items + "\r\n" + items + "\r\n" + items));
  AddTemplate("CARTA",
              "\x7f"
              "0160000E\r\n\x02Intro\r\n#RELPEN\r\nFi\r\n");
  ASSERT_TRUE(Merge("CARTA"));
  const auto records = Records();
  // Intro in format 1 at column 1; the list and what follows in format 0, the leading blanks
  // moved into the margin.
  EXPECT_EQ(Count(records, " 1 ,, 0 "), 2);  // the header's line and Intro
  // One for each item: column 1 plus the ten leading blanks gives column 11.
  EXPECT_EQ(Count(records, " 11 ,, 0 "), 3);
  EXPECT_EQ(VisibleLines(records),
            (std::vector<std::string>{"Intro", "1/1/2024      10,00", "1/1/2024      10,00",
                                      "1/1/2024      10,00", "Fi"}));
}

TEST_F(TemplateMergeTest, StyleBytesBecomePrinterCommands) {
  // Each style byte writes the text before it as its own record, then a command. Both 0x10 bytes
  // give "*b", 0x11 gives "*u" and 0x12 gives "*i". Adjacent bytes leave an empty segment between
  // them.
  AddTemplate("CARTA",
              "a\x10"
              "b\x10 \x11"
              "c\x11\x12"
              "d\x12\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  auto records = Records();
  ASSERT_GT(records.size(), 6u);
  records.erase(records.begin(), records.begin() + 6);  // page start and positioning
  // Visible text is a, b, blank, c, d, five columns in all, and 90 padding blanks fill the 95
  // columns.
  const std::vector<std::string> expected = {
      "JUSE",      " 0 ,a, 0 ", "*b",        "JUSE",     " 0 ,b, 0 ",
      "*b",        "JUSE",      " 0 , , 0 ", "*u",       "JUSE",
      " 0 ,c, 0 ", "*u",        "JUSE",      " 0 ,, 0 ", "*i",
      "JUSE",      " 0 ,d, 0 ", "*i",        "JUSE",     " 0 ," + std::string(90, ' ') + ", 1 ",
  };
  EXPECT_EQ(records, expected);
  // Style bytes take no room: the printed line is still 95 columns.
  EXPECT_EQ(PrintedLines(records).back().size(), 95u);
}

TEST_F(TemplateMergeTest, JustificationRecordsByAlignment) {
  struct Case {
    const char* definition;
    const char* text;
    std::vector<std::string> justifications;
  };
  const std::string long_text =
      "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce";
  // The long text is 76 bytes, which exceeds the 40 columns of 01 to 40 and wraps onto two lines.
  // Only N, C, and A on a line that is not the last write a record of their own; everything else
  // writes "JUSE".
  const std::vector<Case> cases = {
      {"0140000N", "Total", {"JUSN 41 \\-\\"}},
      {"0140000A", "Total", {"JUSE"}},
      {"0140000A", long_text.c_str(), {"JUSA", "JUSE"}},
      {"0140000C", "Total", {"JUSC"}},
      {"0140000R", "Total", {"JUSE"}},
      {"0140000B", long_text.c_str(), {"JUSE", "JUSE"}},
      {"0140000I", "Total", {"JUSE"}},
  };
  for (const Case& c : cases) {
    ResetPrinting();
    merge_ = MergeEngine{};
    ASSERT_TRUE(OpenPrintFile(""));
    AddTemplate("J", "\x7f" + std::string(c.definition) + "\r\n\x02" + c.text + "\r\n");
    ASSERT_TRUE(Merge("J", ""));
    std::vector<std::string> justifications;
    for (const std::string& r : Records()) {
      // rfind from position 0 matches only at the start, so this works as a starts-with test.
      if (r.rfind("JUS", 0) == 0) justifications.push_back(r);
    }
    EXPECT_EQ(justifications, c.justifications) << c.definition;
  }
}

TEST_F(TemplateMergeTest, FillAlignmentTrimsTheSegment) {
  AddTemplate("CARTA",
              "\x7f"
              "0140000N\r\n\x02Total\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  // With alignment N the segment is not padded to the width as default lines are.
  EXPECT_EQ(records.back(), " 0 ,Total, 1 ");
}

TEST_F(TemplateMergeTest, FullPagesBeginNewPages) {
  std::string text = "\x7fP20\r\n";
  for (int i = 1; i <= 15; ++i) text += "line " + std::to_string(i) + "\r\n";
  AddTemplate("CARTA", text);
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  // One page per PAGE record. "*@" appears only on the first page, while "*e" starts every page.
  EXPECT_EQ(Count(records, "PAGE 20 "), 2);
  EXPECT_EQ(Count(records, "*@"), 1);
  EXPECT_EQ(Count(records, "*e"), 2);
  EXPECT_EQ(VisibleLines(records).size(), 15u);
}

TEST_F(TemplateMergeTest, LongLinesWrapAndPagesBreakBetweenTheirLines) {
  AddTemplate("CARTA",
              "\x7fP10\r\n\x7f"
              "0110000E\r\n\x02"
              "aaaa bbbb cccc dddd eeee\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  EXPECT_EQ(VisibleLines(records), (std::vector<std::string>{"aaaa bbbb", "cccc dddd", "eeee"}));
  // Line 2 is above 10 - 8 after the header: every further line begins a page.
  EXPECT_EQ(Count(records, "PAGE 10 "), 3);
}

TEST_F(TemplateMergeTest, CrossedMarginsStillEndTheLine) {
  // The left margin 50 lies beyond the right margin 10, yet each line still takes one character,
  // so "abc" ends as three lines.
  AddTemplate("CARTA",
              "\x7f"
              "5010000E\r\n\x02"
              "abc\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  EXPECT_EQ(VisibleLines(Records()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(TemplateMergeTest, IncludedTemplatesContinueThePage) {
  AddTemplate("CARTA", "Dalt\r\n@+PEU\r\nBaix\r\n");
  AddTemplate("PEU", "Peu\r\n");
  // The lower-case name still finds the CARTA template.
  ASSERT_TRUE(Merge("carta", ""));
  const auto records = Records();
  EXPECT_EQ(VisibleLines(records), (std::vector<std::string>{"Dalt", "Peu", "Baix"}));
  // "@+" goes on printing in the same page: one page start, and no page counted.
  EXPECT_EQ(Count(records, "*@"), 1);
  EXPECT_EQ(merge_.PageCount, 0);
}

TEST_F(TemplateMergeTest, HashIncludeEndsTheDocument) {
  // "#+" ends the document, so PEU begins a fresh first page with its own "PAGE 66 " and "*@".
  AddTemplate("CARTA", "Dalt\r\n#+PEU\r\nBaix\r\n");
  AddTemplate("PEU", "Peu\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  EXPECT_EQ(Count(records, "*@"), 2);
  EXPECT_EQ(Count(records, "PAGE 66 "), 2);
}

TEST_F(TemplateMergeTest, IncludedFormatsOverwriteTheSharedTable) {
  AddTemplate("CARTA",
              "\x7f"
              "0150000E\r\n@+PEU\r\n\x02x\r\n");
  AddTemplate("PEU",
              "\x7f"
              "0130000E\r\n");
  ASSERT_TRUE(Merge("CARTA", ""));
  EXPECT_EQ(merge_.Formats[1].Right, 30);
  EXPECT_EQ(PrintedLines(Records()).back().size(), 30u);
}

TEST_F(TemplateMergeTest, TemplateProblemsAreReportedAndNothingIsPrinted) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> templates;
    const char* merge_path;
    const char* message_part;
  };
  // Each case fails with exactly one report naming the file. The self-include check ignores case,
  // since "#+carta" inside CARTA is caught.
  const std::vector<Case> cases = {
      {"missing template", {}, "", "C:\\VAK\\TEXTOS\\CARTA.txt"},
      {"missing include", {{"CARTA", "Hola\r\n@+PEU\r\n"}}, "", "C:\\VAK\\TEXTOS\\PEU.txt"},
      {"includes itself", {{"CARTA", "Hola\r\n@+CARTA\r\n"}}, "", "CARTA.txt"},
      {"includes itself in another case", {{"CARTA", "Hola\r\n#+carta\r\n"}}, "", "carta.txt"},
      {"circle through another",
       {{"CARTA", "Hola\r\n@+PEU\r\n"}, {"PEU", "x\r\n@+CARTA\r\n"}},
       "",
       "CARTA.txt"},
      {"missing merge data",
       {{"CARTA", "Hola\r\n"}},
       "C:\\VAK\\TMP\\none.tmp",
       "C:\\VAK\\TMP\\none.tmp"},
  };
  for (const Case& c : cases) {
    ResetPrinting();
    problems_.clear();
    ASSERT_TRUE(OpenPrintFile(""));
    for (const auto& [name, bytes] : c.templates) AddTemplate(name, bytes);
    EXPECT_FALSE(Merge("CARTA", c.merge_path)) << c.name;
    // Not even the lines before the bad include are printed, so the whole chain is checked before
    // any output.
    EXPECT_TRUE(Records().empty()) << c.name;
    ASSERT_EQ(problems_.size(), 1u) << c.name;
    EXPECT_NE(problems_[0].find(c.message_part), std::string::npos) << c.name << problems_[0];
    EXPECT_EQ(merge_.PageCount, 0) << c.name;
    // Depth is back at 0 after a failure, so the next merge starts unnested.
    EXPECT_EQ(merge_.Depth, 0) << c.name;
    // Removing the templates keeps one case's files from satisfying the next case.
    for (const auto& [name, bytes] : c.templates)
      services_.files.Remove("/VAK/TEXTOS/" + name + ".txt");
  }
}

TEST_F(TemplateMergeTest, NestingDepthIsLimited) {
  // A chain exactly kMaxTemplateDepth long prints one line per level. One level more fails as a
  // whole, with a single report and no lines.
  for (int levels : {kMaxTemplateDepth, kMaxTemplateDepth + 1}) {
    ResetPrinting();
    problems_.clear();
    ASSERT_TRUE(OpenPrintFile(""));
    for (int i = 1; i <= levels; ++i) {
      std::string text = "L" + std::to_string(i) + "\r\n";
      if (i < levels) text += "@+T" + std::to_string(i + 1) + "\r\n";
      AddTemplate("T" + std::to_string(i), text);
    }
    const bool within = levels <= kMaxTemplateDepth;
    EXPECT_EQ(Merge("T1", ""), within) << levels;
    EXPECT_EQ(VisibleLines(Records()).size(), within ? static_cast<size_t>(levels) : 0u);
    EXPECT_EQ(problems_.size(), within ? 0u : 1u) << levels;
  }
}

TEST_F(TemplateMergeTest, SharedIncludeDepthCountsFromEveryPlace) {
  // PEU is fine at level 2 but is also reached at level 16, where its own include is too deep.
  std::string chain;
  for (int i = 1; i < kMaxTemplateDepth; ++i) {
    AddTemplate("C" + std::to_string(i), "@+C" + std::to_string(i + 1) + "\r\n");
  }
  AddTemplate("C" + std::to_string(kMaxTemplateDepth), "@+PEU\r\n");
  AddTemplate("PEU", "@+FI\r\n");
  AddTemplate("FI", "fi\r\n");
  // CARTA reaches PEU at level 2 first and again through the long chain. Passing the check at
  // level 2 does not spare the deeper visit.
  AddTemplate("CARTA", "@+PEU\r\n@+C2\r\n");
  EXPECT_FALSE(Merge("CARTA", ""));
  EXPECT_EQ(problems_.size(), 1u);
  EXPECT_TRUE(Records().empty());
}

TEST_F(TemplateMergeTest, RepeatedProblemIsShownOncePerPrintFile) {
  AddTemplate("BO", "ok\r\n");
  struct Step {
    const char* template_name;
    bool reopen_print_file;
    size_t problems_after;
  };
  const std::vector<Step> steps = {
      {"NOHI", false, 1},  {"NOHI", false, 1},  // same problem, same run: not shown again
      {"ALTRA", false, 2},                      // a different problem is shown
      {"NOHI", false, 3},  {"BO", false, 3},   {"NOHI", false, 4},  // shown again after a letter
      {"NOHI", true, 5},                                            // and in the next run
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].reopen_print_file) {
      // Reopening the print file starts a new run, so the repeated problem is shown again.
      ASSERT_TRUE(OpenPrintFile(""));
    }
    // Only BO exists, so only its merge succeeds.
    EXPECT_EQ(Merge(steps[i].template_name, ""), std::string(steps[i].template_name) == "BO");
    EXPECT_EQ(problems_.size(), steps[i].problems_after) << "step " << i;
  }
}

TEST_F(TemplateMergeTest, TableStartsEmptyAndPrintsAsTheStandardFormat) {
  EXPECT_EQ(merge_.Formats[5].Left, 0);
  EXPECT_EQ(merge_.Formats[5].Right, 0);
  AddTemplate("CARTA", "\x06  Hola\r\n");  // selects entry 5, never defined
  ASSERT_TRUE(Merge("CARTA", ""));
  const auto records = Records();
  // Column 1 plus the two leading blanks gives 3. The width is 95 - 3 + 1 = 93.
  EXPECT_EQ(Count(records, " 3 ,, 0 "), 1);  // leading blanks moved into the margin
  EXPECT_EQ(PrintedLines(records).back().size(), 93u);
}

// The operator presses a key once the pending input has been discarded.
class KeyAfterFlushConsole : public platform::MemoryConsole {
 public:
  void DiscardInput() override {
    platform::MemoryConsole::DiscardInput();
    // The key is pushed after the discard, so a wait that first empties the input still finds one.
    Push(platform::InputEvent::Key('x'));
  }
};

TEST_F(TemplateMergeTest, DefaultReportShowsAMessageAndWaitsForAKey) {
  // An empty Reporter makes the merge fall back to its console report.
  merge_.Reporter = {};
  KeyAfterFlushConsole console;
  platform::Console* saved = platform::Current().console;
  // The platform console is swapped for this test and put back right after the merge.
  platform::Current().console = &console;
  // Row 12 is saved before the report so the test can check the message window left no trace.
  const std::string before = console.RowText(12);
  EXPECT_FALSE(Merge("NOHI", ""));
  platform::Current().console = saved;
  EXPECT_EQ(console.Pending(), 0u);  // the key was read
  EXPECT_GE(console.beeps(), 1);
  EXPECT_EQ(console.RowText(12), before);  // the message window is closed again
  EXPECT_TRUE(Records().empty());
}

}  // namespace
}  // namespace zem
