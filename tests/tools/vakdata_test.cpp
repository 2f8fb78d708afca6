// Tests of the data tool's logic. The tool's sources (all but its main) are compiled in here.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "mailing/exclusions.h"
#include "platform/services.h"
#include "support/fake_services.h"
#include "support/memory_records.h"
#include "support/stat_block.h"
#include "tools/vakdata/cli.cpp"
#include "tools/vakdata/commands.cpp"
#include "tools/vakdata/csv.cpp"
#include "tools/vakdata/data_file.cpp"
#include "tools/vakdata/init_command.cpp"
#include "tools/vakdata/installation.cpp"
#include "tools/vakdata/key_description.cpp"
#include "tools/vakdata/layout.cpp"
#include "tools/vakdata/text_lines.cpp"
#include "tools/vakdata/unload_file.cpp"

namespace zem::vakdata {
namespace {

using zem::testing::Answer;
using zem::testing::BuildStat;
using zem::testing::ScriptedRecords;

// ---- Layouts ----

TEST(LayoutTest, ReadsFieldsWithTheirSizes) {
  // ParseLayout skips "#" comments, whether on a line of their own or after a field, and gives
  // each field a byte width: digits fields take half their digit count rounded up (4 gives 2, 3
  // gives 2), dates and amounts take 4 bytes, and text takes its stated size.
  Layout layout;
  std::string error;
  ASSERT_TRUE(
      ParseLayout("# receipts\nrecord 40\nfield property 0 digits 4\n"
                  "field date 4 date   # packed\nfield seq 8 digits 3\n"
                  "field amount 13 amount\nfield state 17 text 1\n",
                  &layout, &error))
      << error;
  EXPECT_EQ(layout.RecordLength, 40);
  ASSERT_EQ(layout.Fields.size(), 5u);
  struct Expected {
    const char* name;
    int offset;
    FieldType type;
    int bytes;
  } expected[] = {{"property", 0, FieldType::kDigits, 2},
                  {"date", 4, FieldType::kDate, 4},
                  {"seq", 8, FieldType::kDigits, 2},
                  {"amount", 13, FieldType::kAmount, 4},
                  {"state", 17, FieldType::kText, 1}};
  for (size_t i = 0; i < layout.Fields.size(); ++i) {
    EXPECT_EQ(layout.Fields[i].Name, expected[i].name);
    EXPECT_EQ(layout.Fields[i].Offset, expected[i].offset);
    EXPECT_EQ(layout.Fields[i].Type, expected[i].type);
    EXPECT_EQ(layout.Fields[i].Bytes, expected[i].bytes);
  }
}

// A layout that must be refused, and a part of the message its error must contain.
struct BadLayoutCase {
  const char* name;
  const char* text;
  const char* message_part;
};

class BadLayoutTest : public ::testing::TestWithParam<BadLayoutCase> {};

TEST_P(BadLayoutTest, IsRefusedWithAReason) {
  Layout layout;
  std::string error;
  EXPECT_FALSE(ParseLayout(GetParam().text, &layout, &error));
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
}

// Errors name the offending line where they can; a record above 1536 bytes is refused, and offsets
// or sizes near the int maximum, whose sum with the other passes that maximum, must still be
// caught as reaching past the record.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLayoutTest,
    ::testing::Values(
        BadLayoutCase{"NoRecord", "field a 0 text 3\n", "record"},
        BadLayoutCase{"NoField", "record 10\n", "no field"},
        BadLayoutCase{"PastTheRecord", "record 10\nfield a 8 amount\n", "past"},
        BadLayoutCase{"UnknownType", "record 10\nfield a 0 float 2\n", "line 2"},
        BadLayoutCase{"RepeatedName", "record 9\nfield a 0 text 1\nfield a 1 text 1\n", "line 3"},
        BadLayoutCase{"NegativeOffset", "record 9\nfield a -1 text 1\n", "offset"},
        BadLayoutCase{"ZeroSize", "record 9\nfield a 0 text 0\n", "size"},
        BadLayoutCase{"TrailingWords", "record 9\nfield a 0 date x\n", "unexpected"},
        BadLayoutCase{"HugeRecord", "record 2000\n", "1536"},
        BadLayoutCase{"UnknownStatement", "recs 9\n", "unknown"},
        BadLayoutCase{"HugeDigits", "record 9\nfield p 0 digits 2147483647\n", "past"},
        BadLayoutCase{"HugeText", "record 9\nfield p 1 text 2147483647\n", "past"},
        BadLayoutCase{"HugeOffset", "record 9\nfield p 2147483647 amount\n", "past"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Field conversion ----

struct FieldCase {
  // One value converted from CSV text into the record's bytes and back.
  const char* name;
  FieldType type;
  int size;
  std::string csv;
  std::string bytes;     // what the field holds
  std::string exported;  // what export writes back
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

// The field sits at offset 2 in a record padded with '#' on both sides, so the test checks that
// encoding writes exactly Bytes bytes and touches nothing around them; Bytes is computed as
// ParseLayout does it.
TEST_P(FieldTest, ConvertsBothWays) {
  const FieldCase& c = GetParam();
  Field field;
  field.Name = "f";
  field.Offset = 2;
  field.Type = c.type;
  field.Size = c.size;
  field.Bytes = c.type == FieldType::kDigits ? (c.size + 1) / 2
                : c.type == FieldType::kText ? c.size
                                             : 4;
  std::string record(field.Offset + field.Bytes + 2, '#');
  std::string error;
  ASSERT_TRUE(EncodeField(field, c.csv, &record, &error)) << error;
  EXPECT_EQ(record.substr(0, 2), "##");
  EXPECT_EQ(record.substr(2, field.Bytes), c.bytes);
  EXPECT_EQ(record.substr(2 + field.Bytes), "##");
  // The exported text may differ from the input: amounts always come back with two decimals, as
  // "0.5" gives "0.50" and "7" gives "7.00".
  EXPECT_EQ(DecodeField(field, record), c.exported);
}

// Text is converted to code page 850 and padded on the right with blanks while leading blanks are
// kept; an empty date has its own fixed bytes and exports as empty; credit notes are negative
// amounts.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldTest,
    ::testing::Values(
        FieldCase{"TextPadded", FieldType::kText, 7,
                  "Gr\xc3\xa0"
                  "cia",
                  "Gr\x85"
                  "cia ",
                  "Gr\xc3\xa0"
                  "cia"},
        FieldCase{"TextEmpty", FieldType::kText, 3, "", "   ", ""},
        FieldCase{"TextLeadingBlankKept", FieldType::kText, 3, " P", " P ", " P"},
        FieldCase{"DigitsRightAligned", FieldType::kDigits, 4, "12", "\x80\x8c", "12"},
        FieldCase{"DigitsZero", FieldType::kDigits, 4, "0", "\x80\x80", "0"},
        FieldCase{"DigitsOdd", FieldType::kDigits, 3, "123", "\x8c\x9e", "123"},
        FieldCase{"Date", FieldType::kDate, 8, "2024-01-05", "\x94\x98\x81\x85", "2024-01-05"},
        FieldCase{"LeapDay", FieldType::kDate, 8, "2024-02-29", "\x94\x98\x82\x9d", "2024-02-29"},
        FieldCase{"NoDate", FieldType::kDate, 8, "", "\x80\x80\x80\x80", ""},
        FieldCase{"Amount", FieldType::kAmount, 0, "123.45", std::string("\x39\x30\0\0", 4),
                  "123.45"},
        FieldCase{"AmountOneDecimal", FieldType::kAmount, 0, "0.5", std::string("\x32\0\0\0", 4),
                  "0.50"},
        FieldCase{"AmountWhole", FieldType::kAmount, 0, "7", std::string("\xbc\x02\0\0", 4),
                  "7.00"},
        FieldCase{"CreditNote", FieldType::kAmount, 0, "-10.00", "\x18\xfc\xff\xff", "-10.00"},
        FieldCase{"SmallCredit", FieldType::kAmount, 0, "-0.05", "\xfb\xff\xff\xff", "-0.05"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that EncodeField must refuse for a field of this type and size.
struct BadValueCase {
  const char* name;
  FieldType type;
  int size;
  std::string csv;
};

class BadValueTest : public ::testing::TestWithParam<BadValueCase> {};

// A refused value leaves the record untouched, so a caller can reject a row without having half
// written it.
TEST_P(BadValueTest, IsRefusedAndLeavesTheRecord) {
  Field field;
  field.Type = GetParam().type;
  field.Size = GetParam().size;
  field.Bytes = field.Type == FieldType::kText ? field.Size : 4;
  std::string record(8, '#');
  std::string error;
  EXPECT_FALSE(EncodeField(field, GetParam().csv, &record, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(record, std::string(8, '#'));
}

// Text length counts code page characters, so three accented letters fit a 3-byte field but a
// fourth character does not; dates must be real days written as YYYY-MM-DD with two-digit month
// and day; amounts take a dot, at least one and at most two decimals, and may not be empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValueTest,
    ::testing::Values(BadValueCase{"TextTooLong", FieldType::kText, 3, "ABCD"},
                      BadValueCase{"AccentCountsOnce", FieldType::kText, 3,
                                   "\xc3\xa0\xc3\xa0\xc3\xa0x"},
                      BadValueCase{"NotInCodePage", FieldType::kText, 5, "\xe2\x82\xac"},
                      BadValueCase{"DigitsTooMany", FieldType::kDigits, 4, "12345"},
                      BadValueCase{"DigitsNotNumber", FieldType::kDigits, 4, "1a"},
                      BadValueCase{"DigitsNegative", FieldType::kDigits, 4, "-1"},
                      BadValueCase{"DateDayMissing", FieldType::kDate, 8, "2024-02-30"},
                      BadValueCase{"DateNotLeap", FieldType::kDate, 8, "2023-02-29"},
                      BadValueCase{"DateOtherOrder", FieldType::kDate, 8, "05/01/2024"},
                      BadValueCase{"DateShort", FieldType::kDate, 8, "2024-1-5"},
                      BadValueCase{"AmountThreeDecimals", FieldType::kAmount, 0, "1.234"},
                      BadValueCase{"AmountComma", FieldType::kAmount, 0, "1,50"},
                      BadValueCase{"AmountBareDot", FieldType::kAmount, 0, "3."},
                      BadValueCase{"AmountTooBig", FieldType::kAmount, 0, "21474837.00"},
                      BadValueCase{"AmountEmpty", FieldType::kAmount, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused value and a part that its error message must contain.
struct MessageCase {
  const char* name;
  FieldType type;
  std::string csv;
  const char* message_part;
};

class BadValueMessageTest : public ::testing::TestWithParam<MessageCase> {};

// A size of 6 leaves room for every text used here, so the length of the value is never the reason
// for refusing it.
TEST_P(BadValueMessageTest, SaysWhatIsWrong) {
  Field field;
  field.Type = GetParam().type;
  field.Size = 6;
  field.Bytes = field.Type == FieldType::kText ? 6 : 4;
  std::string record(8, '#');
  std::string error;
  EXPECT_FALSE(EncodeField(field, GetParam().csv, &record, &error));
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
}

// The character missing from the code page is shown as given, control bytes are named by their
// hexadecimal value, malformed input is called invalid UTF-8, and a refused value is quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValueMessageTest,
    ::testing::Values(MessageCase{"NotInCodePage", FieldType::kText, "a\xe2\x82\xac",
                                  "'\xe2\x82\xac' is not in code page 850"},
                      MessageCase{"InvalidUtf8", FieldType::kText, "a\xff", "not valid UTF-8"},
                      MessageCase{"Tab", FieldType::kText, "a\tb", "0x09"},
                      MessageCase{"LineFeed", FieldType::kText, "a\nb", "0x0a"},
                      MessageCase{"CarriageReturn", FieldType::kText, "a\rb", "0x0d"},
                      MessageCase{"CtrlZ", FieldType::kText, "a\x1a", "0x1a"},
                      MessageCase{"Nul", FieldType::kText, std::string("a\0", 2), "0x00"},
                      MessageCase{"AmountTooLarge", FieldType::kAmount, "21474837.00", "too large"},
                      MessageCase{"CreditTooLarge", FieldType::kAmount, "-21474837.00",
                                  "too large"},
                      MessageCase{"ValueQuoted", FieldType::kDigits, "1a", "'1a'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- CSV ----

struct CsvCase {
  // A CSV text with the values and the starting line number expected for each row.
  const char* name;
  std::string text;
  std::vector<std::vector<std::string>> values;
  std::vector<int> lines;
};

class CsvTest : public ::testing::TestWithParam<CsvCase> {};

// Each row carries the line on which it starts, so a value that spans lines makes the next row's
// number skip ahead.
TEST_P(CsvTest, SplitsRowsAndValues) {
  std::vector<CsvRow> rows;
  std::string error;
  ASSERT_TRUE(ParseCsv(GetParam().text, &rows, &error)) << error;
  ASSERT_EQ(rows.size(), GetParam().values.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].Values, GetParam().values[r]);
    EXPECT_EQ(rows[r].Line, GetParam().lines[r]);
  }
}

// CR LF, LF and a lone CR each end a row; blank lines give no row but still count in line numbers;
// quotes allow commas, doubled quotes and line ends inside a value.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvTest,
    ::testing::Values(
        CsvCase{"Plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        CsvCase{"NoFinalLineEnd", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        CsvCase{"CrLf", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}, {1, 2}},
        CsvCase{"QuotedComma", "\"C. Major, 4\",x\n", {{"C. Major, 4", "x"}}, {1}},
        CsvCase{"DoubledQuote", "\"say \"\"hi\"\"\",\"\"\n", {{"say \"hi\"", ""}}, {1}},
        CsvCase{"LineEndInQuotes",
                "\"two\nlines\",x\nnext,y\n",
                {{"two\nlines", "x"}, {"next", "y"}},
                {1, 3}},
        CsvCase{"BlankLinesSkipped", "a\n\n\nb\n", {{"a"}, {"b"}}, {1, 4}},
        CsvCase{"EmptyValues", ",,\n", {{"", "", ""}}, {1}},
        CsvCase{"BlankValue", "1, \n", {{"1", " "}}, {1}},
        // A lone CR ends a line as well, after a quoted value too.
        CsvCase{"LoneCr", "a\rb\r\"\"\r\rc\n", {{"a"}, {"b"}, {""}, {"c"}}, {1, 2, 3, 5}},
        CsvCase{"CrInQuotes", "\"x\ry\"\rz\n", {{"x\ry"}, {"z"}}, {1, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// An unclosed quote is reported at the line where its value began, and text after a closing quote
// is refused at its own line.
TEST(CsvErrorTest, NamesTheLine) {
  std::vector<CsvRow> rows;
  std::string error;
  EXPECT_FALSE(ParseCsv("a\nb\n\"open,\n", &rows, &error));
  EXPECT_NE(error.find("line 3"), std::string::npos) << error;
  EXPECT_FALSE(ParseCsv("a\n\"x\"y,z\n", &rows, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// CsvLine quotes only values holding a comma, a quote, a line end or a leading blank, doubles
// inner quotes, leaves an empty last value bare, and ends the line with LF; the result parses back
// to the same values.
TEST(CsvWriteTest, QuotesOnlyWhatNeedsIt) {
  std::vector<std::vector<std::string>> rows = {
      {"plain", "with, comma", "say \"x\"", " P", "two\nlines", ""}};
  std::string text = CsvLine(rows[0]);
  EXPECT_EQ(text, "plain,\"with, comma\",\"say \"\"x\"\"\",\" P\",\"two\nlines\",\n");
  std::vector<CsvRow> parsed;
  std::string error;
  ASSERT_TRUE(ParseCsv(text, &parsed, &error));
  EXPECT_EQ(parsed.at(0).Values, rows[0]);
  // A row whose one value is empty must not come out as a blank line, which reads as no row.
  EXPECT_EQ(CsvLine({""}), "\"\"\n");
  // A quoted empty value followed by an ordinary row reads back as two rows.
  ASSERT_TRUE(ParseCsv(CsvLine({""}) + CsvLine({"x"}), &parsed, &error));
  EXPECT_EQ(parsed.size(), 2u);
}

// ---- Key descriptions ----

TEST(KeyDescriptionTest, BuildsTheCreationBlock) {
  // The description gives the record length, page size, keys whose segments are 1-based byte
  // ranges with flags, and a collating table; "upper" makes a 256-entry table that turns letters
  // to upper case and leaves digits as they are.
  std::string block, error;
  ASSERT_TRUE(
      BuildCreationBlock("record 64\npage 2048\nkey 0: 1-8 alt\n"
                         "key 1: 49-56, 1-2 binary dup mod  # group then code\n"
                         "collating upper\n",
                         &block, &error))
      << error;
  FileStat stat = ParseStat(block);
  EXPECT_EQ(stat.RecordLength, 64);
  EXPECT_EQ(stat.PageSize, 2048);
  ASSERT_EQ(stat.Keys.size(), 2u);
  EXPECT_EQ(stat.Keys[0][0].Position, 1);
  EXPECT_EQ(stat.Keys[0][0].Length, 8);
  EXPECT_EQ(stat.Keys[0][0].Flags, kSegmentAlternate);
  ASSERT_EQ(stat.Keys[1].size(), 2u);
  EXPECT_EQ(stat.Keys[1][0].Position, 49);
  // A segment followed by another in the same key gets the continues flag; dup and mod written on
  // the last segment apply to every segment of the key, while binary stays on the segment where it
  // was written.
  EXPECT_EQ(stat.Keys[1][0].Flags, kSegmentContinues | kSegmentDuplicates | kSegmentModifiable);
  EXPECT_EQ(stat.Keys[1][1].Length, 2);
  EXPECT_EQ(stat.Keys[1][1].Flags, kSegmentBinary | kSegmentDuplicates | kSegmentModifiable);
  ASSERT_EQ(stat.CollatingTable.size(), 256u);
  EXPECT_EQ(stat.CollatingTable['a'], 'A');
  EXPECT_EQ(stat.CollatingTable['1'], '1');
  // The block's size grows with the three segments of the two keys and holds the collating table.
  EXPECT_EQ(block.size(), 16u + 3 * 16 + 265);
  EXPECT_EQ(block[10], '\0');  // records kept whole unless "blanks truncated" says otherwise
  // "blanks truncated" sets its file flag in that same byte.
  ASSERT_TRUE(BuildCreationBlock("record 64\nblanks truncated\nkey 0: 1-8\n", &block, &error));
  EXPECT_EQ(block[10], static_cast<char>(kFileBlankTruncation));
  // The dictionary form opens with the block's size as two bytes, low byte first.
  std::string dictionary = DictionaryBytes(block);
  EXPECT_EQ(static_cast<uint8_t>(dictionary[0]) | static_cast<uint8_t>(dictionary[1]) << 8,
            static_cast<int>(block.size()));
}

// The program makes its exclusions file from its own definition when the installation has no
// dictionary for it; both must describe the same file.
TEST(KeyDescriptionTest, TheShippedExclusionsKeysMatchTheProgramsDefinition) {
  // The shipped file is read straight from the source tree.
  std::ifstream in(std::string(ZEM_SOURCE_DIR) + "/sample/data/exclosv.keys");
  std::stringstream text;
  text << in.rdbuf();
  std::string block, error;
  ASSERT_TRUE(BuildCreationBlock(text.str(), &block, &error)) << error;
  EXPECT_EQ(block, ExclusionsCreationBlock());
}

// A key description that must be refused, and a part of the message its error must contain.
struct BadKeysCase {
  const char* name;
  const char* text;
  const char* message_part;
};

class BadKeysTest : public ::testing::TestWithParam<BadKeysCase> {};

TEST_P(BadKeysTest, IsRefused) {
  std::string block, error;
  EXPECT_FALSE(BuildCreationBlock(GetParam().text, &block, &error));
  EXPECT_NE(error.find(GetParam().message_part), std::string::npos) << error;
}

// Keys must be numbered in order from 0, segments must run forward inside the record, dup must be
// on the last segment, alt needs a collating table, only "upper" tables and "blanks truncated" are
// accepted, the page size is checked, and a segment whose length or end passes 65535 is refused
// rather than wrapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadKeysTest,
    ::testing::Values(BadKeysCase{"NoRecord", "key 0: 1-2\n", "record"},
                      BadKeysCase{"NoKey", "record 10\n", "no key"},
                      BadKeysCase{"KeyOutOfOrder", "record 10\nkey 1: 1-2\n", "line 2"},
                      BadKeysCase{"PastTheRecord", "record 10\nkey 0: 9-11\n", "past"},
                      BadKeysCase{"BackwardRange", "record 10\nkey 0: 5-4\n", "bad segment"},
                      BadKeysCase{"DupNotLast", "record 10\nkey 0: 1-2 dup, 3-4\n", "unknown"},
                      BadKeysCase{"AltWithoutTable", "record 10\nkey 0: 1-2 alt\n", "collating"},
                      BadKeysCase{"OtherTable", "record 10\ncollating lower\n", "line 2"},
                      BadKeysCase{"OddPage", "record 10\npage 1000\n", "page"},
                      BadKeysCase{"BlanksNotTruncated", "record 10\nblanks kept\n", "line 2"},
                      BadKeysCase{"LengthWrapsRound", "record 100\nkey 0: 1-65536\n", "65535"},
                      BadKeysCase{"LastWrapsRound", "record 65\nkey 0: 4-65568\n", "65535"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Import over a scripted record manager ----

class ImportTest : public ::testing::Test {
 protected:
  // Each import runs over a scripted record manager whose file reports a 12-byte record, matching
  // the layout's 2-byte code of 4 digits and 10-byte name.
  void SetUp() override {
    services_.SetRecords(&records_);
    records_.stat = BuildStat(12, {{{1, 2, 0}}});
    services_.files.AddFile("/d/units.layout",
                            "record 12\nfield code 0 digits 4\nfield name 2 text 10\n");
  }
  // The CSV is replaced on every call, so one test can run several imports; messages go to out_
  // and err_.
  int Import(const std::string& csv) {
    services_.files.AddFile("/d/units.csv", csv);
    return ImportCommand("/d/units.dat", "/d/units.layout", "/d/units.csv", out_, err_);
  }
  // The operation codes sent to the record manager in order, for comparing whole call sequences.
  std::vector<uint16_t> Operations() const {
    std::vector<uint16_t> ops;
    for (const auto& call : records_.calls) ops.push_back(call.Operation);
    return ops;
  }
  platform::FakeServices services_;
  ScriptedRecords records_;
  std::ostringstream out_, err_;
};

TEST_F(ImportTest, InsertsEveryRow) {
  // A default status of 0 answers every call with success.
  records_.default_status = 0;
  EXPECT_EQ(Import("code,name\n1,Puig\n2,\"Font, J.\"\n"), kExitOk);
  std::vector<zem::testing::RecordedCall> inserts;
  for (const auto& call : records_.calls) {
    // Operation 2 is the insert; each one carries the record bytes and their length.
    if (call.Operation == 2) inserts.push_back(call);
  }
  ASSERT_EQ(inserts.size(), 2u);
  // The name is padded with blanks to its 10 bytes, and the quoted CSV value keeps its comma.
  EXPECT_EQ(inserts[0].Data.substr(0, 12), "\x80\x81Puig      ");
  EXPECT_EQ(inserts[0].DataLength, 12u);
  EXPECT_EQ(inserts[1].Data.substr(0, 12),
            "\x80\x82"
            "Font, J.  ");
}

TEST_F(ImportTest, BadRowsTouchNothing) {
  // Every row is checked before anything is written: both bad rows are reported, the third row's
  // name being longer than 10 bytes, and the record manager receives no call at all.
  EXPECT_EQ(Import("code,name\n1,Puig\nx,Font\n3,Massa llarg nom\n"), kExitDataError);
  EXPECT_TRUE(records_.calls.empty());
  EXPECT_NE(err_.str().find("line 3, field code"), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find("line 4, field name"), std::string::npos) << err_.str();
}

TEST_F(ImportTest, WrongHeaderOrWidthIsRefused) {
  // The header must name the layout's fields in the layout's order, and every row must have
  // exactly that many values.
  EXPECT_EQ(Import("name,code\n1,Puig\n"), kExitDataError);
  EXPECT_EQ(Import("code,name\n1,Puig,extra\n"), kExitDataError);
  EXPECT_TRUE(records_.calls.empty());
}

TEST_F(ImportTest, RefusedInsertTakesBackWhatWasInserted) {
  // Scripted answers are used one per call, in order; the third insert is answered with status 5.
  records_.answers = {
      {0, "", 0, ""},  // Open
      {0, "", 0, ""},  // Begin Transaction
      {0, "", 0, ""},  // Insert row 1
      {0, "", 0, ""},  // Insert row 2
      {5, "", 0, ""},  // Insert row 3: duplicate
  };
  EXPECT_EQ(Import("code,name\n1,A\n2,B\n1,C\n"), kExitDataError);
  // The inserts run in one transaction, which the refusal aborts.
  std::vector<uint16_t> expected = {0, 15, 19, 2, 2, 2, 21, 1};
  EXPECT_EQ(Operations(), expected);
  EXPECT_NE(err_.str().find("line 4"), std::string::npos);
  EXPECT_NE(err_.str().find("status 5: duplicate key"), std::string::npos) << err_.str();
}

TEST_F(ImportTest, InsertsCommitAsOneTransaction) {
  records_.default_status = 0;
  EXPECT_EQ(Import("code,name\n1,A\n2,B\n"), kExitOk);
  // The opening calls match those of the refused import; here the one transaction ends with 20
  // where the refused run sends 21.
  std::vector<uint16_t> expected = {0, 15, 19, 2, 2, 20, 1};
  EXPECT_EQ(Operations(), expected);
}

TEST_F(ImportTest, EmptyKeyFieldAndControlBytesAreRefused) {
  records_.default_status = 0;
  struct Case {
    const char* csv;
    const char* message_part;
  } cases[] = {{"code,name\n1,A\n,B\n", "line 3, field code: empty"},
               {"code,name\n1,\"A\rB\"\n", "line 2, field name"},
               {"code,name\n1,A\x1a\n", "line 2, field name"},
               // Overlong forms of CR and NUL are malformed, not control bytes in disguise.
               {"code,name\n1,A\n2,X\xc0\x8dY\xc0\x80Z\n", "line 3, field name: not valid UTF-8"},
               {"code,name\n1,\xed\xa0\x80\n", "line 2, field name: not valid UTF-8"},
               {"code,name\n1,\xf4\x90\x80\x80\n", "line 2, field name: not valid UTF-8"},
               {"code,name\n1,A\x80\n", "line 2, field name: not valid UTF-8"}};
  // Each case runs a fresh import with the call list and error text cleared; every malformed
  // sequence must be refused before any insert is sent.
  for (const Case& c : cases) {
    records_.calls.clear();
    err_.str("");
    EXPECT_EQ(Import(c.csv), kExitDataError) << c.csv;
    EXPECT_NE(err_.str().find(c.message_part), std::string::npos) << err_.str();
    for (const auto& call : records_.calls) EXPECT_NE(call.Operation, 2);
  }
}

TEST_F(ImportTest, StatusCodesComeWithTheirWords) {
  // The open and the transaction start succeed, then status 46 comes back, and the message gives
  // the status together with its meaning.
  records_.answers = {{0, "", 0, ""}, {0, "", 0, ""}, {46, "", 0, ""}};
  EXPECT_EQ(Import("code,name\n1,A\n"), kExitDataError);
  EXPECT_NE(err_.str().find("status 46: the file is open read-only"), std::string::npos)
      << err_.str();
  // Log files left beside the data file are named.
  services_.files.AddFile("/d/units.dat-shm", "");
  records_.answers = {{0, "", 0, ""}, {0, "", 0, ""}, {46, "", 0, ""}};
  EXPECT_EQ(Import("code,name\n1,A\n"), kExitDataError);
  EXPECT_NE(err_.str().find("remove /d/units.dat-shm"), std::string::npos) << err_.str();
  // A reader refused for want of log files is told which files it needs.
  records_.answers = {{94, "", 0, ""}};
  EXPECT_EQ(Import("code,name\n1,A\n"), kExitDataError);
  EXPECT_NE(err_.str().find("/d/units.dat-wal and /d/units.dat-shm are missing"), std::string::npos)
      << err_.str();
}

TEST_F(ImportTest, RecordLengthMustMatchTheLayout) {
  // A file whose record length differs from the layout's 12 bytes is refused before any insert.
  records_.stat = BuildStat(20, {{{1, 2, 0}}});
  EXPECT_EQ(Import("code,name\n1,A\n"), kExitDataError);
  for (const auto& call : records_.calls) EXPECT_NE(call.Operation, 2);
}

// ---- Command line ----

struct CliCase {
  // A command line and the exit code RunVakdata must return for it.
  const char* name;
  std::vector<std::string> args;
  int code;
};

class CliTest : public ::testing::TestWithParam<CliCase> {};

// Every command runs over fake services, so the paths named in the cases are looked up in an
// in-memory file system.
TEST_P(CliTest, ExitCodes) {
  platform::FakeServices services;
  ScriptedRecords records;
  services.SetRecords(&records);
  std::ostringstream out, err;
  EXPECT_EQ(RunVakdata(GetParam().args, out, err), GetParam().code);
}

// No arguments, an unknown command or too few operands give kExitUsage; any form of help gives
// kExitOk; a missing input file gives kExitDataError.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliTest,
    ::testing::Values(
        CliCase{"Nothing", {}, kExitUsage}, CliCase{"Help", {"--help"}, kExitOk},
        CliCase{"UnknownCommand", {"frob"}, kExitUsage},
        CliCase{"MissingArgument", {"import", "a.dat", "a.layout"}, kExitUsage},
        CliCase{"CommandHelp", {"import", "--help"}, kExitOk},
        CliCase{"StatHelp", {"stat", "-h"}, kExitOk},
        CliCase{"DictFromMissingFile", {"dict", "/none.keys", "/o.xdf"}, kExitDataError},
        CliCase{"CreateFromMissingDictionary", {"create", "/a.dat", "/none.xdf"}, kExitDataError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliTextTest, VersionAndCommandHelp) {
  platform::FakeServices services;
  struct Case {
    std::vector<std::string> args;
    const char* output_part;
  } cases[] = {{{"--version"}, "vakdata "}, {{"help", "import"}, "usage: vakdata import"}};
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunVakdata(c.args, out, err), kExitOk) << c.args[0];
    EXPECT_NE(out.str().find(c.output_part), std::string::npos) << out.str();
  }
}

// Paths are refused before the record manager is called: an overlong data path is met with the
// limit 255, while a directory or a missing CSV is named in the message.
TEST(CliTextTest, PathsTheToolCannotUseAreRefused) {
  platform::FakeServices services;
  ScriptedRecords records;
  services.SetRecords(&records);
  services.files.AddFile("/d/units.layout", "record 12\nfield code 0 digits 4\n");
  services.files.MakeDir("/d/rows");
  struct Case {
    std::vector<std::string> args;
    const char* message_part;
  } cases[] = {
      {{"stat", "/d/" + std::string(300, 'a') + ".dat"}, "255"},
      {{"import", "/d/units.dat", "/d/units.layout", "/d/rows"}, "/d/rows: is a directory"},
      {{"import", "/d/units.dat", "/d/units.layout", "/d/none.csv"}, "/d/none.csv: "},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunVakdata(c.args, out, err), kExitDataError);
    EXPECT_NE(err.str().find(c.message_part), std::string::npos) << err.str();
  }
  EXPECT_TRUE(records.calls.empty());
  // On the host the system says why.
  platform::HostFileSystem host;
  platform::Current().files = &host;
  std::ostringstream out, err;
  EXPECT_EQ(RunVakdata({"dict", "/nonexistent/r.keys", "/tmp/r.xdf"}, out, err), kExitDataError);
  EXPECT_NE(err.str().find("/nonexistent/r.keys: cannot read (No such file or directory)"),
            std::string::npos)
      << err.str();
  platform::Current().files = &services.files;
}

// ---- Spreadsheet settings and where the CSV goes ----

class ExportTest : public ::testing::Test {
 protected:
  // Each export reads one 8-byte record, shown as code 1 and amount 12.50, and then status 9 ends
  // the file; the answers are used up, so a test that runs more than once must put them back.
  void SetUp() override {
    services_.SetRecords(&records_);
    records_.stat = BuildStat(8, {{{1, 2, 0}}});
    services_.files.AddFile("/d/r.layout",
                            "record 8\nfield code 0 digits 4\nfield amount 2 amount\n");
    // Open, the first record, then the end of the file.
    records_.answers = {
        {0, "", 0, ""}, {0, std::string("\x80\x81\xe2\x04\0\0  ", 8), 8, ""}, {9, "", 0, ""}};
  }
  int Run(std::vector<std::string> args) { return RunVakdata(args, out_, err_); }
  platform::FakeServices services_;
  ScriptedRecords records_;
  std::ostringstream out_, err_;
};

// --delimiter and --decimal change the separator and the decimal mark, and --bom writes a UTF-8
// byte order mark before the header.
TEST_F(ExportTest, SpreadsheetSettings) {
  EXPECT_EQ(
      Run({"export", "--delimiter", ";", "--decimal", ",", "--bom", "/d/r.dat", "/d/r.layout"}),
      kExitOk)
      << err_.str();
  EXPECT_EQ(out_.str(),
            "\xef\xbb\xbf"
            "code;amount\n1;12,50\n");
}

// Every spelling of the options gives the same export: "--name VALUE", "--name=VALUE", options
// after the operands, and "--" before operands.
TEST_F(ExportTest, OptionSpellings) {
  const std::vector<std::vector<std::string>> spellings = {
      {"export", "--delimiter=;", "--decimal=,", "--bom", "/d/r.dat", "/d/r.layout"},
      {"export", "/d/r.dat", "--delimiter", ";", "/d/r.layout", "--decimal=,", "--bom"},
      {"export", "--bom", "--delimiter=;", "--decimal", ",", "--", "/d/r.dat", "/d/r.layout"},
  };
  // The answers are copied once and restored before each spelling is run.
  const auto answers = records_.answers;
  for (const auto& args : spellings) {
    records_.answers = answers;
    out_.str("");
    EXPECT_EQ(Run(args), kExitOk) << args[1] << ": " << err_.str();
    EXPECT_EQ(out_.str(),
              "\xef\xbb\xbf"
              "code;amount\n1;12,50\n")
        << args[1];
  }
}

// Refused command lines: one line on standard error, exit 2, nothing opened.
TEST_F(ExportTest, RefusedCommandLines) {
  const std::vector<std::vector<std::string>> lines = {
      {"export", "--frob", "/d/r.dat", "/d/r.layout"},
      {"export", "/d/r.dat", "/d/r.layout", "--delimiter"},
      {"import", "--bom", "/d/r.dat", "/d/r.layout", "-"},
      {"stat"},
      {"stat", "a.dat", "b.dat"},
      {"--frob"},
  };
  for (const auto& args : lines) {
    err_.str("");
    EXPECT_EQ(Run(args), kExitUsage) << args.back();
    const std::string said = err_.str();
    // A refused line gives exactly one line of error text.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("usage: vakdata"), std::string::npos) << said;
  }
  // None of the refused command lines reached the record manager.
  EXPECT_TRUE(records_.calls.empty());
}

// A file system whose files take only so many bytes.
class FullFiles : public platform::MemoryFileSystem {
 public:
  // Counts every byte written and fails a write, and the close, once more than 10 bytes have gone
  // in; the export's 20 bytes of "code,amount\n1,12.50\n" cannot fit.
  class Output : public platform::OutputFile {
   public:
    explicit Output(std::unique_ptr<platform::OutputFile> inner) : inner_(std::move(inner)) {}
    bool Write(std::string_view bytes) override {
      written_ += bytes.size();
      return written_ <= 10 && inner_->Write(bytes);
    }
    bool Close() override { return inner_->Close() && written_ <= 10; }

   private:
    std::unique_ptr<platform::OutputFile> inner_;
    size_t written_ = 0;
  };
  // Wraps every output the memory file system opens, so the only failure comes from the byte
  // count.
  std::unique_ptr<platform::OutputFile> OpenOutput(const std::string& path, bool append) override {
    auto inner = MemoryFileSystem::OpenOutput(path, append);
    if (!inner) return nullptr;
    return std::make_unique<Output>(std::move(inner));
  }
};

// The export runs once over plain memory files and once over the full ones: a complete export
// replaces out.csv, a failed one leaves "old" in place, and neither run leaves a third file
// behind.
TEST_F(ExportTest, TheFileAppearsOnlyWhenComplete) {
  FullFiles full;
  for (platform::MemoryFileSystem* files :
       {&services_.files, static_cast<platform::MemoryFileSystem*>(&full)}) {
    const bool fails = files == &full;
    files->AddFile("/d/r.layout", services_.files.Contents("/d/r.layout"));
    files->AddFile("/d/out.csv", "old");
    // Current().files points at each file system in turn and is set back to the fixture's after
    // the loop.
    platform::Current().files = files;
    EXPECT_EQ(Run({"export", "/d/r.dat", "/d/r.layout", "/d/out.csv"}),
              fails ? kExitDataError : kExitOk);
    EXPECT_EQ(files->Contents("/d/out.csv"), fails ? "old" : "code,amount\n1,12.50\n");
    EXPECT_EQ(files->FileNames().size(), 2u);  // no temporary file stays
    // The answers are put back for the second run.
    records_.answers = {
        {0, "", 0, ""}, {0, std::string("\x80\x81\xe2\x04\0\0  ", 8), 8, ""}, {9, "", 0, ""}};
  }
  platform::Current().files = &services_.files;
  EXPECT_NE(err_.str().find("cannot write /d/out.csv"), std::string::npos) << err_.str();
}

TEST_F(ExportTest, AFailingStandardOutputIsReported) {
  // A stream in a bad state stands for a standard output that cannot be written, and the export
  // must report it instead of returning kExitOk.
  out_.setstate(std::ios::badbit);
  EXPECT_EQ(Run({"export", "/d/r.dat", "/d/r.layout"}), kExitDataError);
  EXPECT_NE(err_.str().find("standard output"), std::string::npos) << err_.str();
}

TEST_F(ExportTest, AFullDiskIsReported) {
  // Writes to /dev/full, which refuses every write for lack of space, and also, when a 4 KB tmpfs
  // can be mounted, to a file on that tmpfs after it has been filled; the message must carry the
  // path and the system's reason.
  char pattern[] = "/tmp/vakdata-full-XXXXXX";
  const std::string dir = ::mkdtemp(pattern);
  platform::HostFileSystem host;
  host.WriteFile(dir + "/r.layout", services_.files.Contents("/d/r.layout"));
  platform::Current().files = &host;
  // A file system of 4 KB already full, when one can be mounted.
  const std::string small = dir + "/small";
  host.MakeDir(small);
  const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4k") == 0;
  if (mounted) {
    host.WriteFile(small + "/out.csv", "old");
    // The filler takes the whole 4 KB, so the export finds no room left.
    host.WriteFile(small + "/filler", std::string(4096, 'x'));
  }
  for (const std::string& target : {std::string("/dev/full"), small + "/out.csv"}) {
    // Without the mount only /dev/full is tried, and the skipped target is printed in gtest's own
    // style.
    if (!mounted && target != "/dev/full") {
      std::cout << "[ SKIPPED  ] no small tmpfs could be mounted for " << target << "\n";
      continue;
    }
    records_.answers = {
        {0, "", 0, ""}, {0, std::string("\x80\x81\xe2\x04\0\0  ", 8), 8, ""}, {9, "", 0, ""}};
    err_.str("");
    EXPECT_EQ(Run({"export", "/d/r.dat", dir + "/r.layout", target}), kExitDataError);
    EXPECT_NE(err_.str().find(target + " (No space left on device)"), std::string::npos)
        << err_.str();
  }
  // The file already on the full tmpfs keeps its old contents; the tmpfs is unmounted before the
  // temporary folder is removed.
  if (mounted) {
    std::string kept;
    host.ReadFile(small + "/out.csv", &kept);
    EXPECT_EQ(kept, "old");
    ::umount(small.c_str());
  }
  platform::Current().files = &services_.files;
  std::filesystem::remove_all(dir);
}

// Given "-", import reads the CSV from standard input, skips the byte order mark and takes the
// same delimiter and decimal options as export; each record must start with the same bytes that
// the export tests read back as code 1 and amount 12.50.
TEST_F(ImportTest, SpreadsheetSettingsAndStandardInput) {
  records_.default_status = 0;
  // This layout still declares 12 bytes, matching the record length of the fixture's file.
  services_.files.AddFile("/d/r.layout",
                          "record 12\nfield code 0 digits 4\nfield amount 2 amount\n");
  std::istringstream in(
      "\xef\xbb\xbf"
      "code;amount\n1;12,50\n");
  EXPECT_EQ(RunVakdata({"import", "--delimiter", ";", "--decimal", ",", "/d/units.dat",
                        "/d/r.layout", "-"},
                       in, out_, err_),
            kExitOk)
      << err_.str();
  bool inserted = false;
  for (const auto& call : records_.calls) {
    if (call.Operation != 2) continue;
    inserted = true;
    EXPECT_EQ(call.Data.substr(0, 6), std::string("\x80\x81\xe2\x04\0\0", 6));
  }
  EXPECT_TRUE(inserted);
}

// ---- A real import killed part-way ----

class KilledImportTest : public ::testing::TestWithParam<int> {
 protected:
  // Enough rows that the import is still running when the signal arrives.
  static constexpr int kRows = 40000;
  // Each test uses a fresh folder under /tmp with a key on bytes 1 to 3 that allows duplicates, a
  // layout of a 6-digit code and a 9-byte name, and a CSV whose codes repeat every 1000 rows, so
  // the import needs those duplicates.
  void SetUp() override {
    char pattern[] = "/tmp/vakdata-kill-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    std::ofstream keys(dir_ + "/r.keys");
    keys << "record 12\nkey 0: 1-3 dup\n";
    std::ofstream layout(dir_ + "/r.layout");
    layout << "record 12\nfield code 0 digits 6\nfield name 3 text 9\n";
    std::ofstream csv(dir_ + "/r.csv");
    csv << "code,name\n";
    for (int r = 0; r < kRows; ++r) csv << r % 1000 << ",row" << r << "\n";
    platform::Current().files = &host_;
    fakes_.SetRecords(&records_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  int Vakdata(std::vector<std::string> args) { return RunVakdata(args, out_, err_); }
  // The number of records, read by export.
  int Records() {
    std::ostringstream out, err;
    if (RunVakdata({"export", data_(), dir_ + "/r.layout"}, out, err) != kExitOk) return -1;
    const std::string text = out.str();
    // The header line is not a record.
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
  }
  std::string data_() const { return dir_ + "/r.dat"; }
  // The change counter the record manager keeps at the start of the lock file.
  uint64_t Changes() const {
    uint64_t count = 0;
    std::ifstream lock(data_() + ".lck", std::ios::binary);
    lock.read(reinterpret_cast<char*>(&count), sizeof count);
    // A missing or short lock file reads as no changes.
    return lock ? count : 0;
  }
  platform::FakeServices fakes_;  // put back the services in force afterwards
  platform::HostFileSystem host_;
  platform::LibraryRecordManager records_{&host_};
  std::string dir_;
  std::ostringstream out_, err_;
};

// dict and create make an empty file; a child process imports into it and is killed once the
// change counter reaches 2 * 40000 / 4, that is 20000.
TEST_P(KilledImportTest, LeavesAllOrNothing) {
  ASSERT_EQ(Vakdata({"dict", dir_ + "/r.keys", dir_ + "/r.xdf"}), kExitOk) << err_.str();
  ASSERT_EQ(Vakdata({"create", data_(), dir_ + "/r.xdf"}), kExitOk) << err_.str();
  const pid_t child = ::fork();
  // The child leaves with _exit, so it does not run the parent's exit handlers or the test
  // framework's teardown.
  if (child == 0) {
    std::ostringstream out, err;
    ::_exit(RunVakdata({"import", data_(), dir_ + "/r.layout", dir_ + "/r.csv"}, out, err));
  }
  // Wait until a good part of the rows went in, then stop the import.
  for (int wait = 0; wait < 60000 && Changes() < 2 * kRows / 4; ++wait) ::usleep(500);
  // The wait before this is capped at 60000 pauses of 500 microseconds, about 30 seconds; hitting
  // the cap without enough changes fails the test here.
  ASSERT_GE(Changes(), 2u * kRows / 4) << "the import never got going";
  ::kill(child, GetParam());
  int status = 0;
  ::waitpid(child, &status, 0);
  // If the child had already finished, the signal would prove nothing, so the test stops.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before the signal";
  // The import runs in one transaction, so the killed run leaves no record at all.
  EXPECT_EQ(Records(), 0);
  // The file is sound: the same import, run to its end, adds every row once.
  ASSERT_EQ(Vakdata({"import", data_(), dir_ + "/r.layout", dir_ + "/r.csv"}), kExitOk)
      << err_.str();
  EXPECT_EQ(Records(), kRows);
}

// The test runs once per signal, including SIGKILL, which cannot be caught, and each case is named
// by the signal's abbreviation.
INSTANTIATE_TEST_SUITE_P(Signals, KilledImportTest, ::testing::Values(SIGTERM, SIGINT, SIGKILL),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace zem::vakdata
