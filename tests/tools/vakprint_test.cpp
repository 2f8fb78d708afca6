// The spooler's print-file reader, page model and plain-text rendering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/print_reader.h"
#include "tools/vakprint/spool/text_render.h"

namespace zem::vakprint {
namespace {

// Hands a file out a few bytes at a time, so that records straddle the blocks it is read in;
// with `fails_after` bytes given, reading fails there.
class TrickleInput : public platform::InputFile {
 public:
  // With the default `fails_after` of npos, `pos_` can never reach it, so the input never fails
  // and simply runs out at the end of `bytes`.
  TrickleInput(std::string bytes, size_t step, size_t fails_after = std::string::npos)
      : bytes_(std::move(bytes)), step_(step), fails_after_(fails_after) {}
  // Gives at most the smallest of `most`, `step_` and the bytes left, and returns false once
  // nothing was given. End of file and failure both return false; only `failed()` tells them
  // apart. For example, 10 bytes in steps of 4 come out as 4, 4 and 2, and then a call that
  // returns false with `failed()` still false.
  bool Read(size_t most, std::string* out) override {
    // Failure is decided anew on each call, but `pos_` stops moving once it holds, so every later
    // call fails too. Because reads go in whole steps, `pos_` may pass `fails_after_` before
    // failing; the bytes up to that step's end are still handed out.
    failed_ = pos_ >= fails_after_;
    // `pos_` never exceeds `bytes_.size()`, so the subtraction cannot wrap.
    const size_t count = failed_ ? 0 : std::min({most, step_, bytes_.size() - pos_});
    out->append(bytes_, pos_, count);
    pos_ += count;
    return count > 0;
  }
  // The reader asks this after a false `Read` to tell a cut-off file from one that could not be
  // read on.
  bool failed() const override { return failed_; }

 private:
  std::string bytes_;
  size_t step_;
  size_t fails_after_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Keeps every byte written and never refuses one, so the text compared is the renderer's whole
// output.
struct TextOutput : platform::OutputFile {
  bool Write(std::string_view bytes) override {
    text += bytes;
    return true;
  }
  bool Close() override { return true; }
  std::string text;
};

// Renders a print file read through blocks of every size from 1 to 9 bytes, expecting what the
// whole file in memory gives.
void ExpectSameReadInBlocks(const std::string& bytes, const PrintRendering& whole) {
  // Blocks of 1 to 9 bytes split each short record at every offset, including between CR and LF
  // and inside numbers.
  for (size_t step = 1; step <= 9; ++step) {
    TrickleInput input(bytes, step);
    TextOutput out;
    TextRenderer text(&out);
    // This reads through an input file block by block, while `RenderPrintFile` is handed the whole
    // file as one string; both paths must agree.
    const ReadSummary summary = ReadPages(&input, &text);
    EXPECT_EQ(summary.ok, whole.ok) << "blocks of " << step;
    EXPECT_EQ(summary.error, whole.error) << "blocks of " << step;
    EXPECT_EQ(summary.error_line, whole.error_line) << "blocks of " << step;
    // Text and page counts are compared only for good files; for bad ones the fault test already
    // requires that no text came out.
    if (whole.ok) {
      EXPECT_EQ(out.text, whole.text) << "blocks of " << step;
      EXPECT_EQ(summary.pages, whole.pages) << "blocks of " << step;
    }
  }
}

// Joins records into a print file: a device record first, every record ended by CR LF.
std::string PrintFile(const std::vector<std::string>& records) {
  std::string bytes = "DEVICE\r\n";
  for (const std::string& r : records) bytes += r + "\r\n";
  return bytes;
}

// One print file and the plain text it must render to; `name` becomes the test's name, so it must
// stay a valid identifier.
struct RenderCase {
  const char* name;
  std::vector<std::string> records;
  std::string expected;
  // Pages the rendering reports, counting empty ones; the records here carry no device record of
  // their own.
  int pages;
};

class RenderTest : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, RendersPages) {
  const RenderCase& c = GetParam();
  PrintRendering out = RenderPrintFile(PrintFile(c.records));
  ASSERT_TRUE(out.ok) << out.error << " at line " << out.error_line;
  EXPECT_EQ(out.text, c.expected);
  EXPECT_EQ(out.pages, c.pages);
  // The same case is checked again through trickled reads, against what the whole-file rendering
  // gave.
  ExpectSameReadInBlocks(PrintFile(c.records), out);
}

// Each text record is " column ,text, line-ends ": columns count from 1, column 0 continues where
// the line stopped, and the line-end count moves down that many lines (0 stays on the line). For
// example, " 12 ,ABC, 0 " then " 0 ,DE, 1 " gives 11 blanks, then "ABCDE" and one newline.
INSTANTIATE_TEST_SUITE_P(
    Records, RenderTest,
    testing::Values(
        RenderCase{"NothingSelected", {}, "", 0},
        RenderCase{"TextAtColumn", {"PAGE 66 ", " 5 ,Hello, 1 "}, "    Hello\n", 1},
        RenderCase{"ColumnZeroContinues",
                   {"PAGE 66 ", " 12 ,ABC, 0 ", " 0 ,DE, 1 "},
                   "           ABCDE\n",
                   1},
        RenderCase{"TopMarginKeptTrailingLinesDropped",
                   {"PAGE 66 ", " 0 ,, 2 ", " 1 ,x, 5 "},
                   "\n\nx\n",
                   1},
        RenderCase{"FormFeedBetweenPages",
                   {"PAGE 66 ", " 1 ,one, 1 ", "PAGE 66 ", " 1 ,two, 1 "},
                   "one\n\ftwo\n",
                   2},
        RenderCase{"EmptyPageStillCounts", {"PAGE 66 ", "PAGE 66 ", " 1 ,b, 1 "}, "\fb\n", 2},
        RenderCase{"LaterPagesStartClean",
                   {"PAGE 9 ", " 1 ,first, 2 ", " 3 ,x, 1 ", "PAGE 9 ", " 1 ,y, 1 "},
                   "first\n\n  x\n\fy\n",
                   2},
        RenderCase{"RightJustified", {"PAGE 9 ", "JUSD", " 1 ,ab   , 1 "}, "   ab\n", 1},
        RenderCase{"CentredOddBlankAfter", {"PAGE 9 ", "JUSC", " 1 ,ab   , 1 "}, " ab\n", 1},
        RenderCase{"BothMarginsSpreadsTrailingBlanks",
                   {"PAGE 9 ", "JUSA", " 1 ,aa bb cc  , 1 "},
                   "aa  bb  cc\n",
                   1},
        RenderCase{"BothMarginsKeepsIndent",
                   {"PAGE 9 ", "JUSA", " 1 ,  aa bb cc , 1 "},
                   "  aa  bb cc\n",
                   1},
        RenderCase{"BothMarginsSingleWordUnchanged",
                   {"PAGE 9 ", "JUSA", " 1 ,word  , 0 ", " 0 ,x, 1 "},
                   "word  x\n",
                   1},
        RenderCase{
            "FillToColumn", {"PAGE 9 ", "JUSN 11 \\-\\", " 1 ,abc   , 1 "}, "abc-------\n", 1},
        RenderCase{
            "FillTextRepeatsAndIsCut", {"PAGE 9 ", "JUSN 8 \\.:\\", " 3 ,ab, 1 "}, "  ab.:.\n", 1},
        // A control byte in the fill text (a form feed here) fills with a blank.
        RenderCase{"FillControlBytesAreBlanks",
                   {"PAGE 9 ", "JUSN 10 \\.\f\x01\\", " 1 ,ab, 1 "},
                   "ab.  .  .\n",
                   1},
        RenderCase{"FillColumnAlreadyPassed",
                   {"PAGE 9 ", "JUSN 3 \\-\\", " 1 ,abcdef, 1 "},
                   "abcdef\n",
                   1},
        RenderCase{"JustificationAppliesToOneRecord",
                   {"PAGE 9 ", "JUSD", " 1 ,a  , 1 ", " 1 ,b  , 1 "},
                   "  a\nb\n",
                   1},
        RenderCase{"PiecesOfALineKeepTheirBlanks",
                   {"PAGE 9 ", "JUSC", " 1 ,ab , 0 ", "*u", "JUSC", " 0 ,cd  , 1 "},
                   "ab cd\n",
                   1},
        RenderCase{"WholeLineAfterPositioningIsJustified",
                   {"PAGE 9 ", " 3 ,, 0 ", "JUSD", " 0 ,ab  , 1 "},
                   "    ab\n",
                   1},
        RenderCase{"CommasInText", {"PAGE 9 ", " 1 ,a, b,c, 1 "}, "a, b,c\n", 1},
        RenderCase{"AccentsBecomeUtf8",
                   {"PAGE 9 ",
                    " 1 ,Pla\x87"
                    "a Maj\xa2r, 1 "},
                   "Pla\xc3\xa7"
                   "a Maj\xc3\xb3r\n",
                   1},
        RenderCase{"NegativeLineEndsStay", {"PAGE 9 ", " 1 ,a, -3 ", " 0 ,b, 1 "}, "ab\n", 1},
        RenderCase{"LaterTextOverwrites", {"PAGE 9 ", " 1 ,aaaa, 0 ", " 2 ,b, 1 "}, "abaa\n", 1},
        RenderCase{"CommandsLeaveNoTrace",
                   {"PAGE 9 ", "*@e", "*b", " 1 ,bold, 0 ", "*b", " 0 , text, 1 "},
                   "bold text\n",
                   1},
        RenderCase{"TextBeforeAnyPageOpensOne", {" 2 ,x, 1 "}, " x\n", 1},
        // Records the program writes for odd templates: a negative page length still begins a
        // page, a column left of the edge starts at the edge.
        RenderCase{"NegativePageLengthBeginsAPage",
                   {"PAGE 9 ", " 1 ,a, 1 ", "PAGE-3 ", " 1 ,b, 1 "},
                   "a\n\fb\n",
                   2},
        RenderCase{"NegativeColumnStartsAtTheEdge",
                   {"PAGE 9 ", "-3 ,header, 2 ", " 2 ,x, 1 "},
                   "header\n\n x\n",
                   1},
        // Whatever the program writes is read: a top margin of 10001 lines (the next text
        // begins a page), counts and columns beyond the paper, whose text is left out.
        RenderCase{"TopMarginOf10001Lines",
                   {"PAGE 66 ", "*@", "*e", " 0 ,, 10001 ", "PAGE 66 ", " 72 ,Title, 2 "},
                   "\f" + std::string(71, ' ') + "Title\n",
                   2},
        RenderCase{"HugeLineEndsSkipToTheNextPage",
                   {"PAGE 9 ", " 1 ,a, 99999999 ", "PAGE 9 ", " 1 ,b, 1 "},
                   "a\n\fb\n",
                   2},
        RenderCase{
            "TextPastTheLastLineLeftOut", {"PAGE 9 ", " 1 ,a, 40000 ", " 1 ,b, 1 "}, "a\n", 1},
        RenderCase{"TextPastTheLastColumnCut",
                   {"PAGE 9 ", " 4095 ,abcd, 1 "},
                   std::string(4094, ' ') + "ab\n",
                   1},
        RenderCase{"ColumnOf10001LeftOut", {" 10001 ,x, 1 ", " 1 ,y, 1 "}, "\ny\n", 1},
        RenderCase{"FillStopsAtTheLastColumn",
                   {"PAGE 9 ", "JUSN 2147483647 \\=\\", " 1 ,a, 1 "},
                   "a" + std::string(4095, '=') + "\n",
                   1}),
    [](const testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

// `line` is the 1-based record at fault, or 0 when there is no record at all; `message_part` need
// only appear somewhere in the error.
struct FaultCase {
  const char* name;
  std::string bytes;
  int line;
  const char* message_part;
};

class RenderFaultTest : public testing::TestWithParam<FaultCase> {};

// A bad file yields no text at all, not the pages read before the fault.
TEST_P(RenderFaultTest, NamesTheLineAtFault) {
  const FaultCase& c = GetParam();
  PrintRendering out = RenderPrintFile(c.bytes);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error_line, c.line);
  EXPECT_NE(out.error.find(c.message_part), std::string::npos) << out.error;
  EXPECT_TRUE(out.text.empty());
  // Block reads must name the same line and message, even when the bad byte lies in a later block
  // than the record's start.
  ExpectSameReadInBlocks(c.bytes, out);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, RenderFaultTest,
    testing::Values(
        FaultCase{"EmptyFile", "", 0, "empty"},
        FaultCase{"NoDeviceRecord", "PAGE 66 \r\n", 1, "device"},
        FaultCase{"SecondDevice", "DEVICE\r\nDEVICELPT1\r\n", 2, "device"},
        FaultCase{"PageWithoutNumber", "DEVICE\r\nPAGE x\r\n", 2, "page length"},
        FaultCase{"PlainWords", "DEVICE\r\nPAGE 9 \r\nhello\r\n", 3, "unrecognised"},
        FaultCase{"OneComma", "DEVICE\r\n 1 ,a\r\n", 2, "unrecognised"},
        FaultCase{"UnknownJustification", "DEVICE\r\nJUSQ\r\n", 2, "justification"},
        FaultCase{"FillWithoutClosingBackslash", "DEVICE\r\nJUSN 96 \\-\r\n", 2, "justification"},
        FaultCase{"ColumnNotANumber", "DEVICE\r\n x ,a, 1 \r\n", 2, "column"},
        FaultCase{"LineEndsNotANumber", "DEVICE\r\n 1 ,a, 1x \r\n", 2, "line-end"},
        FaultCase{"NumberBeyond32Bits", "DEVICE\r\n 1 ,a, 2147483648 \r\n", 2, "line-end"},
        FaultCase{"CutInsideTheLastRecord", "DEVICE\r\nPAGE 9 \r\n 1 ,a", 3, "incomplete"},
        FaultCase{"CutBetweenCrAndLf", "DEVICE\r\nPAGE 9 \r", 2, "incomplete"},
        FaultCase{"CrAlone", "DEVICE\rPAGE 9 \r\n", 1, "CR alone"},
        FaultCase{"ControlByteInText", "DEVICE\r\n 1 ,a\tb, 1 \r\n", 2, "control byte"},
        // Bytes 127 and 255 are refused wherever the text holds them, past its first block too.
        FaultCase{"DeleteByteFarIntoText",
                  "DEVICE\r\n 1 ," + std::string(20, 'a') + "\x7f" + ", 1 \r\n", 2, "control byte"},
        FaultCase{"Byte255AtTheTextsEnd",
                  "DEVICE\r\n 1 ," + std::string(16, 'a') + "\xff" + ", 1 \r\n", 2, "control byte"},
        // A record that begins with a keyword's letter and is no keyword is read as text.
        FaultCase{"KeywordLetterWithoutKeyword", "DEVICE\r\nPAGX ,a, 1 \r\n", 2, "column"},
        FaultCase{"StarAloneIsACommand", "DEVICE\r\n*\r\nJUS\r\n", 3, "justification"},
        FaultCase{"UnixLineEnds", "DEVICE\nPAGE 9 \n", 1, "LF"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// `value` is checked only when `ok` is true; a refused field may leave anything in it.
struct NumberCase {
  const char* field;
  bool ok;
  long value;
};

// Blanks around the digits are allowed, as is a leading minus but not a plus, and only one number
// per field. Values must fit 32 signed bits: 2147483647 and -2147483648 are read, 2147483648 is
// refused.
TEST(ParsePrintNumberTest, ReadsTheProgramsNumbers) {
  const NumberCase cases[] = {
      {" 66 ", true, 66},
      {"-3 ", true, -3},
      {" 0 ", true, 0},
      {"5", true, 5},
      {"", false, 0},
      {" - ", false, 0},
      {" 1 2 ", false, 0},
      {"+4 ", false, 0},
      {"1234567890", true, 1234567890},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483648L},
      {"2147483648", false, 0},
      {"12345678901", false, 0},
  };
  for (const NumberCase& c : cases) {
    // A value no case expects, so an accepted field that writes nothing would show up.
    long value = -999;
    EXPECT_EQ(ParsePrintNumber(c.field, &value), c.ok) << "'" << c.field << "'";
    if (c.ok) {
      EXPECT_EQ(value, c.value) << "'" << c.field << "'";
    }
  }
}

// Keeps every page handed over, for looking at rows and styles.
struct PageCollector : PageSink {
  // Copies each page, since the reader's page need not outlive the call.
  bool AddPage(const Page& page) override {
    pages.push_back(page);
    return true;
  }
  std::vector<Page> pages;
};

TEST(PageModelTest, StyleSwitchesMarkTheirCharacters) {
  PageCollector pages;
  // The letter commands toggle: the second "*b" turns bold off, so "ef" keeps only underline and
  // adds italic.
  ReadSummary summary =
      ReadPages(PrintFile({"PAGE 9 ", "*b", " 1 ,ab, 0 ", "*u", " 0 ,cd, 0 ", "*b", "*i",
                           " 0 ,ef, 1 ", "*@", " 1 ,gh, 0 ", "*bu", "*e", " 0 ,ij, 1 "}),
                &pages);
  ASSERT_TRUE(summary.ok) << summary.error;
  ASSERT_EQ(pages.pages.size(), 1u);
  // Two rows, not five: a line-end count of 0 keeps later records on the same row, so "ab", "cd"
  // and "ef" join into one row.
  ASSERT_EQ(pages.pages[0].rows.size(), 2u);
  const Row& first = pages.pages[0].rows[0];
  EXPECT_EQ(first.bytes, "abcdef");
  EXPECT_EQ(first.styles, std::string({kBold, kBold, kBold | kUnderline, kBold | kUnderline,
                                       kUnderline | kItalic, kUnderline | kItalic}));
  EXPECT_EQ(pages.pages[0].rows[1].styles, std::string(4, 0));  // "@" and "e" reset
}

// Pages of long skips keep only the lines that hold text, one page at a time.
TEST(PageModelTest, LongSkipsTakeNoMemory) {
  std::vector<std::string> records;
  for (int page = 0; page < 50; ++page) {
    records.push_back("PAGE 66 ");
    for (int i = 0; i < 200; ++i) records.push_back(" 1 ,x, 10000 ");
  }
  struct Sizes : PageSink {
    bool AddPage(const Page& page) override {
      most_rows = std::max(most_rows, page.rows.size());
      last_line = page.rows.back().line;
      ++pages;
      return true;
    }
    size_t most_rows = 0;
    long last_line = 0;
    int pages = 0;
  } sizes;
  ReadSummary summary = ReadPages(PrintFile(records), &sizes);
  ASSERT_TRUE(summary.ok) << summary.error;
  EXPECT_EQ(sizes.pages, 50);
  EXPECT_EQ(sizes.most_rows, 4u);  // lines 0, 10000, 20000, 30000; the rest lies past the last
  EXPECT_EQ(sizes.last_line, 30000);
  // The reader counts the records whose text falls past the last line it keeps: 196 of the 200 on
  // each of the 50 pages.
  EXPECT_EQ(summary.dropped, 50 * 196);
}

// A sink that cannot write stops the reading and says so.
TEST(PageModelTest, SinkFailureStopsTheReading) {
  struct Refusing : PageSink {
    // Accepts only the first page (`pages` becomes 1) and refuses the second, so the reading must
    // stop there; a count of 2 shows the later pages never arrived.
    bool AddPage(const Page&) override { return ++pages < 2; }
    int pages = 0;
  } refusing;
  ReadSummary summary =
      ReadPages(PrintFile({"PAGE 9 ", " 1 ,a, 1 ", "PAGE 9 ", "PAGE 9 ", "PAGE 9 "}), &refusing);
  EXPECT_FALSE(summary.ok);
  EXPECT_TRUE(summary.output_failed);
  EXPECT_EQ(refusing.pages, 2);
}

// A print file that cannot be read on to its end is not printed as if it ended there.
TEST(PageModelTest, ReadFailureIsAFault) {
  const std::string bytes = PrintFile({"PAGE 9 ", " 1 ,a, 1 ", " 1 ,b, 1 "});
  // ",b" starts at byte 31, in the fourth record. In steps of 4 the input hands out bytes 28 to 31
  // and then fails at position 32, so that record is cut off by a read failure rather than by the
  // end of the file.
  TrickleInput input(bytes, 4, bytes.find(",b"));
  TextOutput out;
  TextRenderer text(&out);
  const ReadSummary summary = ReadPages(&input, &text);
  EXPECT_FALSE(summary.ok);
  // The records are DEVICE (1), PAGE (2), "a" (3) and "b" (4), so the failure is charged to the
  // record being read when it happened.
  EXPECT_EQ(summary.error_line, 4);
  EXPECT_NE(summary.error.find("could not be read"), std::string::npos) << summary.error;
}

}  // namespace
}  // namespace zem::vakprint
