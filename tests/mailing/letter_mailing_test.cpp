// The mailing run over an in-memory portfolio: unit and code ranges, the state selector, the
// count and total limits, the address lines, the merge data file of a letter, the spooler
// after every run and the parameter screen loop.
#include "mailing/letter_mailing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/dates.h"
#include "format/edit_mask.h"
#include "format/text_utils.h"
#include "mailing/address_lines.h"
#include "mailing/mailing_run.h"
#include "mailing/print_file.h"
#include "mailing/receipt_scan.h"
#include "mailing/template_merge.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "storage/open_file.h"
#include "storage/record_ops.h"
#include "support/fake_services.h"
#include "support/memory_records.h"

namespace zem {
namespace {

using testing::PropertyRecord;
using testing::ReceiptRecord;
using testing::UnitRecord;

// Answers every message that waits for a key (after discarding pending keys) with Enter.
class AnsweringConsole : public platform::MemoryConsole {
 public:
  void DiscardInput() override {
    MemoryConsole::DiscardInput();
    PushKeys("\r");
    ++answered;
    shown.clear();
    for (int row = 1; row <= 25; ++row) shown += RowText(row) + "\n";
  }
  int answered = 0;
  std::string shown;  // the screen when the last message waited
};

// Property 1 (own addresses not used), property 2 (flag "P"), property 3 (no receipts).
// Amounts in hundredths; states P and D outstanding, C collected.
class MailingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    platform::Current().console = &console_;
    Session().RootDir = "/root/";
    Session().ExeDir = "/root/EXE/";
    Session().WorkDir = "/work/";
    Session().OutputDevice = "LPT1";
    services_.files.MakeDir("/work");
    services_.files.AddFile(
        "/root/Nera.ini", "[Administrador]\r\nMEM1=Administraci\xa2 Prova\r\nMEM3=  C. Nou, 1\r\n");
    SetCurrency("a,E");
    records_.AddFile("FinquesV.dat", 160, 2);
    records_.AddFile("DepartaV.dat", 200, 4);
    records_.AddFile("CobramV.dat", 40, 10);
    records_.AddFile("Textos.dat", 64, 8);
    services_.SetRecords(&records_);

    records_.Insert("FinquesV.dat",
                    PropertyRecord(1, "C. Gran*", "08001 BARCELONA", "(Barcelona)"));
    records_.Insert("FinquesV.dat",
                    PropertyRecord(2, "Pl. Major, 3", "17001 GIRONA", "(Girona)", "P"));
    records_.Insert("FinquesV.dat", PropertyRecord(3, "C. Buit, 9", "43001 TARRAGONA", "(T.)"));
    records_.Insert("DepartaV.dat", UnitRecord(1, 1, "Puig*Joan", "Baixos"));
    records_.Insert("DepartaV.dat", UnitRecord(1, 2, "Roca*Anna", "1r 1a"));
    records_.Insert("DepartaV.dat", UnitRecord(1, 3, "Camps*Pere", "1r 2a"));
    records_.Insert("DepartaV.dat", UnitRecord(2, 1, "Vila*Rosa", "Baixos", "C. Propi, 5",
                                               "25001 LLEIDA", "(Lleida)"));
    records_.Insert("DepartaV.dat",
                    UnitRecord(2, 2, "Sala*Marc", "2n", "C. Altre, 7", "", "ignored"));
    records_.Insert("DepartaV.dat", UnitRecord(3, 1, "Soler*Eva", "Baixos"));
    // 1.1: P 100.00, D 50.00, C 20.00, P 10.00 -> T: 3 receipts, 160.00
    records_.Insert("CobramV.dat", ReceiptRecord(1, 1, "20260105", 1, 10000, 'P'));
    records_.Insert("CobramV.dat", ReceiptRecord(1, 1, "20260205", 1, 5000, 'D'));
    records_.Insert("CobramV.dat", ReceiptRecord(1, 1, "20260305", 1, 2000, 'C'));
    records_.Insert("CobramV.dat", ReceiptRecord(1, 1, "20260405", 1, 1000, 'P'));
    // 1.2: C only
    records_.Insert("CobramV.dat", ReceiptRecord(1, 2, "20260110", 1, 3000, 'C'));
    // 1.3: D 250.00, D -250.00 (a credit): 2 receipts, total 0
    records_.Insert("CobramV.dat", ReceiptRecord(1, 3, "20260110", 1, 25000, 'D'));
    records_.Insert("CobramV.dat", ReceiptRecord(1, 3, "20260210", 1, -25000, 'D'));
    // 2.1: P 1,234.56
    records_.Insert("CobramV.dat", ReceiptRecord(2, 1, "20261201", 1, 123456, 'P'));
    // 2.2: five receipts P of 1.00 each
    for (int month = 1; month <= 5; ++month) {
      records_.Insert("CobramV.dat",
                      ReceiptRecord(2, 2, "20260" + std::to_string(month) + "15", 1, 100, 'P'));
    }
    for (auto [id, name, area] : {std::tuple{kTextsFileId, kTextsFileName, &texts_},
                                  std::tuple{kPropertiesFileId, kPropertiesFileName, &properties_},
                                  std::tuple{kUnitsFileId, kUnitsFileName, &units_},
                                  std::tuple{kReceiptsFileId, kReceiptsFileName, &receipts_}}) {
      ASSERT_EQ(OpenDataFile(id, Session().RootDir + name, area), 0) << name;
    }
    parameters_.FirstCode = PackCode("1.0");
    parameters_.LastCode = PackCode("999.999");
    parameters_.LetterDate = PackDigits("20261208");
  }
  void TearDown() override { ResetProgramState(); }

  // A run with the fixture's parameters and the session's letterhead, device and spooler.
  MailingRun NewRun() {
    return MailingRun(parameters_, SessionResources(ReadLetterhead()), merge_);
  }
  // The output of the selected units, without the spooler.
  RunReport SelectAndProduce() {
    MailingRun run = NewRun();
    return run.Produce(run.Select());
  }

  // Runs with labels and returns the DES0 of every unit written, in order.
  std::vector<std::string> UnitsWritten() {
    parameters_.OutputKind = "E";
    parameters_.LabelWidth = 45;
    parameters_.LinesPerLabel = 1;
    last_report_ = SelectAndProduce();
    EXPECT_TRUE(last_report_.OutputWritten);
    std::string bytes = services_.files.Contents("/work/vakprint.tmp");
    std::vector<std::string> units;
    for (size_t at = bytes.find(",V"); at != std::string::npos; at = bytes.find(",V", at + 1)) {
      units.push_back(bytes.substr(at + 1, 7));
    }
    return units;
  }

  platform::FakeServices services_;
  AnsweringConsole console_;
  testing::MemoryRecords records_;
  std::string texts_, properties_, units_, receipts_;
  MailingParameters parameters_;
  MergeEngine merge_;
  RunReport last_report_;
};

struct SelectionCase {
  const char* name;
  const char* first;
  const char* last;
  const char* selector;
  int16_t min_count, max_count;
  double min_total, max_total;
  std::vector<std::string> expected;
};

class SelectionTest : public MailingTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionTest, WritesTheUnitsWithinRangesAndLimits) {
  const SelectionCase& c = GetParam();
  parameters_.FirstCode = PackCode(c.first);
  parameters_.LastCode = PackCode(c.last);
  parameters_.StateSelector = c.selector;
  parameters_.MinCount = c.min_count;
  parameters_.MaxCount = c.max_count;
  parameters_.MinTotal = c.min_total;
  parameters_.MaxTotal = c.max_total;
  EXPECT_EQ(UnitsWritten(), c.expected);
  EXPECT_EQ(last_report_.Units.size(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Walk, SelectionTest,
    ::testing::Values(
        // Defaults: at least one P or D receipt and a total of at least 0.01.
        SelectionCase{
            "Defaults", "1.0", "999.999", "T", 1, 99, 1, 2e9, {"V001001", "V002001", "V002002"}},
        SelectionCase{
            "CollectedOnly", "1.0", "999.999", "C", 1, 99, 1, 2e9, {"V001001", "V001002"}},
        SelectionCase{"ReturnedOnly", "1.0", "999.999", "D", 1, 99, 1, 2e9, {"V001001"}},
        SelectionCase{"ReturnedWithCreditsNeedsZeroTotal",
                      "1.0",
                      "999.999",
                      "D",
                      1,
                      99,
                      -1e9,
                      2e9,
                      {"V001001", "V001003"}},
        SelectionCase{"NoMinimumTakesUnitsWithoutReceipts",
                      "1.0",
                      "999.999",
                      "T",
                      0,
                      99,
                      0,
                      2e9,
                      {"V001001", "V001002", "V001003", "V002001", "V002002", "V003001"}},
        SelectionCase{
            "CountBetween2And3", "1.0", "999.999", "T", 2, 3, -1e9, 2e9, {"V001001", "V001003"}},
        SelectionCase{
            "TotalBetween100And200", "1.0", "999.999", "T", 1, 99, 10000, 20000, {"V001001"}},
        SelectionCase{"TotalBoundsInclusive",
                      "1.0",
                      "999.999",
                      "T",
                      1,
                      99,
                      500,
                      16000,
                      {"V001001", "V002002"}},
        SelectionCase{"UnitRangeAcrossProperties",
                      "1.2",
                      "2.1",
                      "T",
                      0,
                      99,
                      -1e9,
                      2e9,
                      {"V001002", "V001003", "V002001"}},
        SelectionCase{"SingleUnit", "2.2", "2.2", "T", 1, 99, 1, 2e9, {"V002002"}},
        SelectionCase{"PropertyRangeAboveAll", "4.0", "999.999", "T", 0, 99, -1e9, 2e9, {}},
        SelectionCase{"UnknownStateSelectsNothing", "1.0", "999.999", "X", 1, 99, -1e9, 2e9, {}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

struct ScanCase {
  int unit;
  const char* selector;
  int count;
  double total;
};

TEST_F(MailingTest, ScanCountsAndTotalsTheSelectedReceipts) {
  const ScanCase cases[] = {
      {1, "T", 3, 16000}, {1, "P", 2, 11000}, {1, "D", 1, 5000}, {1, "C", 1, 2000},
      {2, "T", 0, 0},     {2, "C", 1, 3000},  {3, "D", 2, 0},    {3, "T", 2, 0},
  };
  // Letters keep the selected receipts for their list; labels count and total them alone.
  for (const bool listed : {true, false}) {
    for (const ScanCase& c : cases) {
      SelectedUnit unit;
      ScanReceipts(kReceiptsFileId, PackCode("1." + std::to_string(c.unit)), c.selector, listed,
                   unit);
      EXPECT_EQ(unit.ReceiptCount, c.count) << listed << c.unit << c.selector;
      EXPECT_EQ(unit.Receipts.size(), listed ? static_cast<size_t>(c.count) : 0u)
          << listed << c.unit << c.selector;
      EXPECT_EQ(unit.ReceiptTotal, c.total) << listed << c.unit << c.selector;
    }
  }
}

TEST(ReceiptSelectedTest, TSelectsPendingAndReturned) {
  struct Case {
    char state;
    const char* selector;
    bool selected;
  } cases[] = {{'P', "T", true},  {'D', "T", true},  {'C', "T", false}, {'T', "T", true},
               {'C', "C", true},  {'P', "C", false}, {'D', "D", true},  {'P', "D", false},
               {'P', "P ", true}, {'P', "", false},  {'P', "PD", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiptSelected(c.state, c.selector), c.selected) << c.state << c.selector;
    // A scan trims the selector once and asks with the trimmed text.
    EXPECT_EQ(StateSelected(c.state, TrimTrailingBlanks(c.selector)), c.selected)
        << c.state << c.selector;
  }
}

struct AddressCase {
  const char* name;
  std::string property;
  std::string unit;
  std::array<std::string, 5> expected;
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, BuildsDes0ToDes4) {
  const AddressCase& c = GetParam();
  std::array<std::string, 5> lines;
  std::string property_room, unit_room;
  const zem::PropertyRecord property(c.property, property_room);
  const zem::UnitRecord unit(c.unit, unit_room);
  BuildAddressLines(property, unit, lines);
  EXPECT_EQ(lines, c.expected);
  // Lines reused from another unit's address end up holding this unit's alone.
  lines.fill(std::string(200, 'x'));
  BuildAddressLines(property, unit, lines);
  EXPECT_EQ(lines, c.expected);
}

const std::string kBlank30(30, ' ');
std::string Pad(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}
std::string Pad30(const std::string& text) {
  return Pad(text, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AddressTest,
    ::testing::Values(
        AddressCase{"PropertyAddress",
                    PropertyRecord(12, "C. Gran, 4", "08001 BARCELONA", "(Barcelona)"),
                    UnitRecord(12, 3, "Puig*Joan", "1r 2a", "C. Propi, 5", "25001 LLEIDA"),
                    {"V012003", "Joan Puig", "C. Gran, 4 " + Pad("1r 2a", 10),
                     Pad30("08001 BARCELONA"), Pad30("(Barcelona)")}},
        AddressCase{
            "MailingFlagUsesOwnAddress",
            PropertyRecord(7, "C. Gran, 4", "08001 BARCELONA", "(Barcelona)", "P"),
            UnitRecord(7, 12, "Puig*Joan", "1r 2a", "C. Propi, 5", "25001 LLEIDA", "(Lleida)"),
            {"V007012", "Joan Puig", "C. Propi, 5", Pad30("25001 LLEIDA"), Pad30("(Lleida)")}},
        AddressCase{"MailingFlagWithBlankOwnLine2KeepsPropertyLines",
                    PropertyRecord(7, "C. Gran, 4", "08001 BARCELONA", "(Barcelona)", "P"),
                    UnitRecord(7, 1, "Sala*Marc", "2n", "C. Altre, 7", "", "(ignored)"),
                    {"V007001", "Marc Sala", "C. Altre, 7", Pad30("08001 BARCELONA"),
                     Pad30("(Barcelona)")}},
        AddressCase{"MailingFlagWithoutOwnStreetKeepsPropertyStreet",
                    PropertyRecord(2, "Av. Catedral, 12", "08002 BARCELONA", "(Barcelona)", "P"),
                    UnitRecord(2, 1, "Ruiz*Rosa", "Baixos"),
                    {"V002001", "Rosa Ruiz", "Av. Catedral, 12 " + Pad("Baixos", 10),
                     Pad30("08002 BARCELONA"), Pad30("(Barcelona)")}},
        AddressCase{"NameOrderOnStreetAndLongCodes",
                    PropertyRecord(1234, "Gran*Via", "", ""),
                    UnitRecord(1234, 5678, "Anna", ""),
                    {"V234678", "Anna", "Via Gran " + Pad("", 10), kBlank30, kBlank30}}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// A letter: the merge data file holds every entry in order, the receipts three to a line.
TEST_F(MailingTest, LetterWritesTheMergeDataFileAndPrints) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES1 #NUMREB @TOTPEN\r\n#RELPEN\r\n");
  parameters_.TemplateName = "CARTA";
  parameters_.FirstCode = PackCode("2.2");
  parameters_.LastCode = PackCode("2.2");
  ASSERT_TRUE(SelectAndProduce().OutputWritten);
  std::string merge = services_.files.Contents("/work/merge.tmp");
  const std::vector<std::string> names = {
      "MEM1", "MEM2", "MEM3", "MEM4", "MEM5", "MEM6", "MEM7", "MEM8", "FEC0",   "FEC1",   "FECHA",
      "FEC3", "FEC4", "DES0", "DES1", "DES2", "DES3", "DES4", "DES5", "NUMREB", "TOTPEN", "RELPEN"};
  size_t at = 0;
  for (const std::string& name : names) {
    size_t found = merge.find("\x7f" + name + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << name;
    EXPECT_EQ(found, at) << name << " does not follow the entry before it";
    at = merge.find("\xff\r\n", found) + 3;
  }
  EXPECT_EQ(at, merge.size());
  EXPECT_NE(merge.find("\x7fMEM1\r\nAdministraci\xa2 Prova\xff\r\n"), std::string::npos);
  EXPECT_NE(merge.find("\x7fMEM2\r\n\xff\r\n"), std::string::npos);  // missing key: empty
  EXPECT_NE(merge.find("\x7fMEM3\r\n  C. Nou, 1\xff\r\n"), std::string::npos);  // as stored
  EXPECT_NE(merge.find("\x7f"
                       "DES0\r\nV002002\xff\r\n"),
            std::string::npos);
  EXPECT_NE(merge.find("\x7f"
                       "DES5\r\n\xff\r\n"),
            std::string::npos);
  EXPECT_NE(merge.find("\x7fNUMREB\r\n   5\xff\r\n"), std::string::npos);
  // Five receipts: byte 1, 10 blanks, three items, CR LF, 10 blanks, two items, byte 255.
  size_t list = merge.find("\x7fRELPEN\r\n") + 9;
  std::string value = merge.substr(list, merge.size() - list - 3);
  ASSERT_FALSE(value.empty());
  EXPECT_EQ(value[0], '\x01');
  size_t line_end = value.find("\r\n");
  ASSERT_NE(line_end, std::string::npos);
  std::string first_line = value.substr(1, line_end - 1);
  std::string second_line = value.substr(line_end + 2);
  const size_t item = 11 + 14 + 3;
  EXPECT_EQ(first_line.size(), 10 + 3 * item);
  EXPECT_EQ(second_line.size(), 10 + 2 * item);
  EXPECT_EQ(first_line.substr(0, 10), std::string(10, ' '));
  EXPECT_EQ(first_line.substr(10, 11), "15/1/2026  ");
  EXPECT_EQ(second_line.substr(10, 11), "15/4/2026  ");
  EXPECT_EQ(value.find("\r\n", line_end + 2), std::string::npos);
  // The letter reached the print file with the unit's name and count.
  std::string print = services_.files.Contents("/work/vakprint.tmp");
  EXPECT_NE(print.find("Marc Sala    5"), std::string::npos) << print;
}

// Each letter writes the file over the one before: after a letter with a shorter receipt list
// nothing of the longer one is left behind it, and the merge takes the values as written
// without reading the file back.
TEST_F(MailingTest, EachLetterLeavesExactlyItsOwnMergeDataFile) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0 @NUMREB\r\n");
  parameters_.TemplateName = "CARTA";
  parameters_.LastCode = PackCode("2.1");
  const RunReport report = SelectAndProduce();
  ASSERT_TRUE(report.OutputWritten);
  EXPECT_EQ(report.Units.size(), 2u);
  const std::string merge = services_.files.Contents("/work/merge.tmp");
  const std::string list_start = "\x7fRELPEN\r\n\x01";
  const size_t list = merge.find(list_start);
  ASSERT_NE(list, std::string::npos);
  // 2.1's one receipt: 10 blanks and one item, then the end of the value and of the file.
  EXPECT_EQ(merge.size(), list + list_start.size() + 10 + (11 + 14 + 3) + 3);
  EXPECT_EQ(merge.substr(merge.size() - 3), "\xff\r\n");
  EXPECT_NE(merge.find("\x7f"
                       "DES0\r\nV002001\xff\r\n"),
            std::string::npos);
  EXPECT_EQ(services_.files.ReadCount("/work/merge.tmp"), 0);
  const std::string print = services_.files.Contents("/work/vakprint.tmp");
  EXPECT_NE(print.find("V001001 3"), std::string::npos) << print;
  EXPECT_NE(print.find("V002001 1"), std::string::npos) << print;
}

// The merge data file is written wherever the work directory is when a run begins; where it
// cannot be made the letters stop at the first one with one report.
TEST_F(MailingTest, MergeDataFileGoesToTheRunsWorkDirectory) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0 @NUMREB\r\n");
  parameters_.TemplateName = "CARTA";
  parameters_.LastCode = PackCode("2.1");
  services_.files.MakeDir("/other");
  for (const char* work_dir : {"/work/", "/other/"}) {
    SCOPED_TRACE(work_dir);
    Session().WorkDir = work_dir;
    const RunReport report = SelectAndProduce();
    ASSERT_TRUE(report.OutputWritten);
    EXPECT_EQ(report.Units.size(), 2u);
    EXPECT_EQ(console_.answered, 0);
    EXPECT_NE(services_.files.Contents(std::string(work_dir) + "merge.tmp").find("V002001"),
              std::string::npos);
  }
  Session().WorkDir = "/missing/";
  int reports = 0;
  LetterWriter letters(ReadLetterhead(), parameters_.LetterDate, merge_,
                       [&reports](const std::string&) { ++reports; });
  EXPECT_FALSE(letters.Write(SelectedUnit{}, "CARTA"));
  EXPECT_EQ(reports, 1);
  EXPECT_FALSE(letters.MergeFileOpen());
  EXPECT_FALSE(services_.files.Exists("/missing/merge.tmp"));
}

// The template is read for a run's first letter and used for all of them; the next run (a new
// print file) reads it again and sees an edit made in between.
TEST_F(MailingTest, TemplatesAreReadOncePerRun) {
  parameters_.TemplateName = "CARTA";
  for (const std::string text : {"first @DES0", "second @DES0"}) {
    services_.files.AddFile("/root/TEXTOS/CARTA.txt", text + "\r\n");
    const RunReport report = SelectAndProduce();
    ASSERT_TRUE(report.OutputWritten);
    EXPECT_GT(report.Units.size(), 1u);
    const std::string print = services_.files.Contents("/work/vakprint.tmp");
    EXPECT_NE(print.find(text.substr(0, text.find(' ')) + " V001001"), std::string::npos) << print;
  }
  EXPECT_EQ(services_.files.ReadCount("/root/TEXTOS/CARTA.txt"), 2);
}

TEST_F(MailingTest, NoSelectedReceiptsGiveByteOneAloneInTheList) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  parameters_.TemplateName = "CARTA";
  parameters_.FirstCode = PackCode("3.1");
  parameters_.LastCode = PackCode("3.1");
  parameters_.MinCount = 0;
  parameters_.MinTotal = 0;
  ASSERT_TRUE(SelectAndProduce().OutputWritten);
  std::string merge = services_.files.Contents("/work/merge.tmp");
  EXPECT_NE(merge.find("\x7fNUMREB\r\n   0\xff\r\n"), std::string::npos);
  EXPECT_TRUE(merge.ends_with("\x7fRELPEN\r\n\x01\xff\r\n"));
}

TEST_F(MailingTest, AmountsUseThePrintingCurrencyDuringTheRunOnly) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@TOTPEN\r\n");
  SetCurrency("x,P");  // pesetas as the alternative currency
  parameters_.TemplateName = "CARTA";
  parameters_.FirstCode = PackCode("2.1");
  parameters_.LastCode = PackCode("2.1");
  SetCurrency("p");
  const std::string in_pesetas = FormatAmount("Z,ZZZ,ZZZ,ZZ9-", 123456);
  SetCurrency("");
  const std::string in_euros = FormatAmount("Z,ZZZ,ZZZ,ZZ9-", 123456);
  ASSERT_NE(in_pesetas, in_euros);
  NewRun().Run();
  std::string merge = services_.files.Contents("/work/merge.tmp");
  EXPECT_NE(merge.find("\x7fTOTPEN\r\n" + in_pesetas + "\xff"), std::string::npos) << merge;
  EXPECT_EQ(merge.find(in_euros), std::string::npos);
  EXPECT_EQ(Currency().Active, Currency().Main);
}

TEST_F(MailingTest, SpoolerRunsAfterEveryRunEvenWithNothingSelected) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  parameters_.TemplateName = "CARTA";
  parameters_.FirstCode = PackCode("9.0");
  parameters_.LastCode = PackCode("9.9");
  const RunReport report = NewRun().Run();
  EXPECT_TRUE(report.Succeeded());
  EXPECT_TRUE(report.Units.empty());
  ASSERT_EQ(services_.processes.calls.size(), 1u);
  EXPECT_EQ(services_.processes.calls[0].program, services_.files.HostPath("/root/EXE/VAKPRINT"));
  // The spooler reports to the program, not to the terminal behind the screen.
  EXPECT_EQ(services_.processes.calls[0].args, std::vector<std::string>{"--quiet"});
  EXPECT_EQ(services_.files.Contents("/work/vakprint.tmp"), "DEVICELPT1\r\n");
  EXPECT_EQ(Printing().File, nullptr);  // closed before the spooler ran
}

// A read of the walk that fails (a record another process holds, a damaged file) stops the run
// there: it reports the file and status, never writes a unit whose receipts were not all read,
// and spools what it wrote before (as after a letter that could not be produced). Each of the
// walk's record reads fails in turn.
TEST_F(MailingTest, AFailedReadStopsTheRunAndIsReported) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  parameters_.TemplateName = "CARTA";
  const RunReport whole = NewRun().Run();
  ASSERT_TRUE(whole.Succeeded());
  const size_t reads = records_.calls.size();
  for (size_t failing = 1;; ++failing) {
    SCOPED_TRACE("read " + std::to_string(failing) + " fails");
    size_t seen = 0;
    const size_t first_call = records_.calls.size();
    testing::Answer locked;
    locked.Status = kStatusFileLocked;
    records_.on_call = [&](testing::RecordedCall& call) {
      const bool read = call.Operation == kOpGetNext || call.Operation == kOpGetGreaterOrEqual;
      if (read && ++seen == failing) records_.answers.push_back(locked);
    };
    const size_t spooled = services_.processes.calls.size();
    const RunReport report = NewRun().Run();
    records_.on_call = nullptr;
    if (seen < failing) break;  // no read left to fail
    ASSERT_LE(records_.calls.size() - first_call, reads);
    EXPECT_FALSE(report.Succeeded());
    EXPECT_NE(report.Problem.find("NO ES POT LLEGIR EL FITXER DE DADES DADES\\"), std::string::npos)
        << report.Problem;
    EXPECT_NE(report.Problem.find("(85)"), std::string::npos) << report.Problem;
    // What was written is the whole run's beginning, each unit with all its receipts.
    ASSERT_LE(report.Units.size(), whole.Units.size());
    for (size_t i = 0; i < report.Units.size(); ++i) {
      EXPECT_EQ(report.Units[i].Code, whole.Units[i].Code);
      EXPECT_EQ(report.Units[i].ReceiptCount, whole.Units[i].ReceiptCount);
      EXPECT_EQ(report.Units[i].ReceiptTotal, whole.Units[i].ReceiptTotal);
    }
    EXPECT_EQ(services_.processes.calls.size(), spooled + 1);
  }
}

TEST_F(MailingTest, UnwritablePrintFileIsReportedAndNotSpooled) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  parameters_.TemplateName = "CARTA";
  Session().WorkDir = "/missing/";  // no such directory: the print file cannot be created
  const RunReport report = NewRun().Run();
  EXPECT_FALSE(report.OutputWritten);
  EXPECT_FALSE(report.Succeeded());
  EXPECT_NE(report.Problem.find("/missing/vakprint.tmp"), std::string::npos) << report.Problem;
  EXPECT_TRUE(services_.processes.calls.empty());
  EXPECT_EQ(console_.answered, 1);  // the operator saw the message
  EXPECT_EQ(Currency().Active, Currency().Main);
}

// The message names the print file by its host path, also when the work directory ends in the
// suite's separator.
TEST_F(MailingTest, UnwritablePrintFileIsNamedByItsHostPath) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  parameters_.TemplateName = "CARTA";
  for (const char* work_dir : {"/missing/", "/missing\\", "/missing/\\"}) {
    SCOPED_TRACE(work_dir);
    Session().WorkDir = work_dir;
    EXPECT_FALSE(NewRun().Run().OutputWritten);
    EXPECT_NE(console_.shown.find("/missing/vakprint.tmp"), std::string::npos) << console_.shown;
    EXPECT_EQ(console_.shown.find('\\'), std::string::npos) << console_.shown;
  }
}

TEST_F(MailingTest, MissingTemplateStopsTheRunAfterOneReport) {
  int reports = 0;
  merge_.Reporter = [&](const std::string&) { ++reports; };
  parameters_.TemplateName = "NOEXISTE";
  const RunReport report = NewRun().Run();
  EXPECT_EQ(reports, 1);  // three units qualify, one report
  EXPECT_TRUE(report.Units.empty());
  EXPECT_FALSE(report.Succeeded());
  EXPECT_EQ(services_.processes.calls.size(), 1u);
}

// The run's report: each written unit with its owner, receipts, kind and first page, the
// totals, and what the spooler answered.
TEST_F(MailingTest, ReportListsEveryWrittenUnit) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  parameters_.TemplateName = "CARTA";
  parameters_.LinesPerLabel = 1;
  const struct {
    const char* output;
    OutputKind kind;
    std::vector<int> first_pages;
    int pages;
    int spooler_exit;
  } cases[] = {{"C", OutputKind::kLetter, {1, 2, 3}, 3, 0},   // every letter begins a page
               {"E", OutputKind::kLabel, {1, 1, 1}, 1, 0},    // two rows on one sheet
               {"C", OutputKind::kLetter, {1, 2, 3}, 3, 4}};  // the spooler failed
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    parameters_.OutputKind = c.output;
    services_.processes.exit_code = c.spooler_exit;
    const RunReport report = NewRun().Run();
    ASSERT_EQ(report.Units.size(), 3u);
    const struct {
      const char* code;
      const char* owner;
      int count;
      double total;
    } units[] = {{"1.1", "Puig*Joan", 3, 16000},
                 {"2.1", "Vila*Rosa", 1, 123456},
                 {"2.2", "Sala*Marc", 5, 500}};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(report.Units[i].Code, PackCode(units[i].code)) << i;
      EXPECT_EQ(report.Units[i].OwnerName, units[i].owner) << i;
      EXPECT_EQ(report.Units[i].ReceiptCount, units[i].count) << i;
      EXPECT_EQ(report.Units[i].ReceiptTotal, units[i].total) << i;
      EXPECT_EQ(report.Units[i].Kind, c.kind) << i;
      EXPECT_EQ(report.Units[i].FirstPage, c.first_pages[i]) << i;
    }
    EXPECT_EQ(report.Kind, c.kind);
    EXPECT_EQ(report.Receipts, 9);
    EXPECT_EQ(report.Total, 16000 + 123456 + 500);
    EXPECT_EQ(report.Pages, c.pages);
    EXPECT_TRUE(report.OutputWritten);
    EXPECT_TRUE(report.SpoolerRan);
    EXPECT_EQ(report.SpoolerExit, c.spooler_exit);
    EXPECT_EQ(report.Succeeded(), c.spooler_exit == 0);
  }
}

// A selection is values: taking it writes nothing, and producing a reviewed list writes just
// its units, each with its own template and merge values where given.
TEST_F(MailingTest, ReviewedSelectionIsProducedAsGiven) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "carta @DES0\r\n");
  services_.files.AddFile("/root/TEXTOS/OTRA.txt", "otra @DES0 @NIVELL\r\n");
  parameters_.TemplateName = "CARTA";
  MailingRun run = NewRun();
  std::vector<SelectedUnit> units = run.Select();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].AddressLines[0], "V001001");
  EXPECT_EQ(units[0].Receipts.size(), 3u);
  EXPECT_FALSE(services_.files.Exists("/work/vakprint.tmp"));
  EXPECT_FALSE(services_.files.Exists("/work/merge.tmp"));
  units.erase(units.begin() + 1);
  units[1].TemplateName = "OTRA";
  units[1].ExtraMergeValues.push_back({"NIVELL", "2"});
  const RunReport report = run.Produce(units);
  ASSERT_EQ(report.Units.size(), 2u);
  const std::string print = services_.files.Contents("/work/vakprint.tmp");
  EXPECT_NE(print.find("carta V001001"), std::string::npos) << print;
  EXPECT_EQ(print.find("V002001"), std::string::npos) << print;
  EXPECT_NE(print.find("otra V002002 2"), std::string::npos) << print;
  EXPECT_TRUE(services_.files.Contents("/work/merge.tmp").ends_with("\x7fNIVELL\r\n2\xff\r\n"));
  EXPECT_TRUE(services_.processes.calls.empty());  // producing does not spool
}

// The selection hook sees every kept unit before it is written and may drop it.
TEST_F(MailingTest, SelectionHookDropsUnits) {
  parameters_.OutputKind = "E";
  MailingRun run = NewRun();
  std::vector<std::string> seen;
  run.OnSelected = [&seen](SelectedUnit& unit) {
    seen.push_back(unit.AddressLines[0]);
    return unit.AddressLines[0] != "V002001";
  };
  const RunReport report = run.Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"V001001", "V002001", "V002002"}));
  ASSERT_EQ(report.Units.size(), 2u);
  EXPECT_EQ(report.Units[1].Code, PackCode("2.2"));
}

TEST_F(MailingTest, LetterheadIsReadWithMissingKeysEmpty) {
  const std::array<std::string, 8> expected = {
      "Administraci\xa2 Prova", "", "  C. Nou, 1", "", "", "", "", ""};
  EXPECT_EQ(ReadLetterhead(), expected);
  services_.files.AddFile("/root/Nera.ini", "[Administrador]\r\nMEM1=Changed\r\n");
  EXPECT_EQ(ReadLetterhead()[0], "Changed");
}

// The parameter screen loop: each accepted screen is one run with its spooler; refused label
// parameters send the operator back to the screen without a run; Esc leaves.
TEST_F(MailingTest, LoopRunsUntilEscAndRefusesUnusableLabels) {
  services_.files.AddFile("/root/TEXTOS/CARTA.txt", "@DES0\r\n");
  struct Step {
    const char* output_kind;
    int16_t width;
    int16_t lines;
  };
  const std::vector<Step> steps = {{"C", 45, 9}, {"E", 0, 9}, {"E", 45, 101}, {"E", 45, 3}};
  size_t shown = 0;
  RunLetterMailing([&]() -> std::optional<MailingParameters> {
    if (shown == steps.size()) return std::nullopt;  // Esc
    MailingParameters parameters = parameters_;
    parameters.TemplateName = "CARTA";
    parameters.OutputKind = steps[shown].output_kind;
    parameters.LabelWidth = steps[shown].width;
    parameters.LinesPerLabel = steps[shown].lines;
    ++shown;
    return parameters;
  });
  EXPECT_EQ(shown, steps.size());
  // One message for each refused screen, a summary after each run, and one message for each
  // run whose letter log could not be written (the in-memory record manager here cannot make
  // the log).
  EXPECT_EQ(console_.answered, 6);
  EXPECT_EQ(services_.processes.calls.size(), 2u);  // the two usable runs only
}

TEST_F(MailingTest, WithoutAParameterScreenTheLoopLeavesAtOnce) {
  RunLetterMailing({});
  EXPECT_TRUE(services_.processes.calls.empty());
  EXPECT_FALSE(services_.files.Exists("/work/vakprint.tmp"));
}

}  // namespace
}  // namespace zem
