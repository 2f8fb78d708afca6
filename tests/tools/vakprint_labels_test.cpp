// Labels on real label sheets: the labels command of a print file, the size the text of a label
// takes, the spooler's choice of the sheet or of the grid, and the words of a run of 50 labels,
// written by the program's label writer for the sheet its user file names, read back from the
// PDF inside their labels on ten sheets of different geometry.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mailing/label_sheet.h"
#include "mailing/label_sheet_choice.h"
#include "mailing/print_file.h"
#include "platform/cp850.h"
#include "platform/program_state.h"
#include "startup/session.h"
#include "support/fake_services.h"
#include "support/label_boxes.h"
#include "support/temp_dir.h"
#include "tools/vakprint/spool/label_layout.h"
#include "tools/vakprint/spool/label_request.h"
#include "tools/vakprint/spool/spooler.h"

namespace zem::vakprint {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct CommandCase {
  const char* command;
  bool ok;
  const char* sheet = "";  // when ok
  long characters = 0, lines = 0;
  int across = 0, down = 0;
};

TEST(LabelCommandTest, ReadsTheLabelsAndTheSheet) {
  const CommandCase cases[] = {
      {"ETIQUETES 45 9 2x7 Avery L7163", true, "Avery L7163", 45, 9, 2, 7},
      {"ETIQUETES  30  5  3x8   Online Labels  OL25 ", true, "Online Labels  OL25", 30, 5, 3, 8},
      {"ETIQUETES 45 9 2x7", false},
      {"ETIQUETES 45 9 2 Avery L7163", false},
      {"ETIQUETES 0 9 2x7 Avery L7163", false},
      {"ETIQUETES 45 -9 2x7 Avery L7163", false},
      {"ETIQUETES 45 9 2x0 Avery L7163", false},
      {"ETIQUETES 4096 9 2x7 Avery L7163", false},
      {"ETIQUETES 45 9 twox7 Avery L7163", false},
      {"ETIQUETES", false},
      {"ETIQUETESX 45 9 2x7 Avery L7163", false},
  };
  for (const CommandCase& c : cases) {
    LabelRequest request;
    std::string why;
    ASSERT_EQ(ParseLabelCommand(c.command, &request, &why), c.ok) << c.command << ": " << why;
    if (!c.ok) {
      EXPECT_NE(why, "") << c.command;
      continue;
    }
    EXPECT_EQ(request.sheet, c.sheet);
    EXPECT_EQ(request.characters, c.characters);
    EXPECT_EQ(request.lines, c.lines);
    EXPECT_EQ(request.across, c.across);
    EXPECT_EQ(request.down, c.down);
    EXPECT_EQ(LabelCommand(request), std::string("ETIQUETES ") + std::to_string(c.characters) +
                                         " " + std::to_string(c.lines) + " " +
                                         std::to_string(c.across) + "x" + std::to_string(c.down) +
                                         " " + c.sheet);
  }
  EXPECT_FALSE(IsLabelCommand("@e"));
  EXPECT_TRUE(IsLabelCommand("ETIQUETES 1 1 1x1 a"));
}

struct FitCase {
  const char* sheet;
  long characters, lines;
  bool all_fit;  // every character and line fits at a size of 6 points or more
};

// The font's proportions (a monospaced font's advance and ascent for a size of 1).
constexpr double kAdvance = 0.602;
constexpr double kAscent = 0.93;

TEST(LabelTextFitTest, TextStaysInsideTheLabel) {
  SheetCatalogue catalogue;
  catalogue.sheets = BuiltInSheets();
  const FitCase cases[] = {
      {"Avery L7163", 45, 9, true}, {"Avery L7163", 45, 5, true}, {"Avery L7160", 30, 5, true},
      {"Avery L7160", 45, 9, true}, {"Avery L7165", 10, 3, true}, {"Avery L7159", 50, 9, false},
      {"Avery 5167", 24, 3, true},  {"Avery 5167", 24, 5, false}, {"Apli 01273", 35, 6, true},
  };
  for (const FitCase& c : cases) {
    const LabelSheetSpec& sheet = *catalogue.Find(c.sheet);
    const LabelTextFit fit =
        FitLabelText(sheet, LabelRequest{c.characters, c.lines, 1, 1, ""}, kAdvance, kAscent);
    const std::string name =
        std::string(c.sheet) + " " + std::to_string(c.characters) + "x" + std::to_string(c.lines);
    EXPECT_EQ(fit.columns == c.characters && fit.lines == c.lines, c.all_fit)
        << name << ": " << fit.columns << " columns, " << fit.lines << " lines";
    EXPECT_GE(fit.size, kSmallestLabelSize) << name;
    EXPECT_LE(fit.size, kLargestLabelSize) << name;
    // The widest line and the block of lines, with the descent below the last baseline, lie
    // inside the label with the padding around them.
    EXPECT_LE(fit.inset + static_cast<double>(fit.columns) * fit.cell,
              sheet.label_width - fit.inset + 1e-6)
        << name;
    EXPECT_GE(fit.first_baseline - kAscent * fit.size, fit.inset - 1e-6) << name;
    EXPECT_LE(fit.first_baseline + static_cast<double>(fit.lines - 1) * fit.line_height +
                  (kLabelLineSpacing - kAscent) * fit.size,
              sheet.label_height - fit.inset + 1e-6)
        << name;
  }
}

// Addresses as a run prints them: five lines each (or the lines a label has), an accented letter
// among them.
std::vector<std::vector<std::string>> Addresses(int count, size_t width, size_t lines) {
  std::vector<std::vector<std::string>> labels;
  for (int i = 1; i <= count; ++i) {
    std::vector<std::string> label = {"V" + std::to_string(1000 + i),
                                      "Comunitat " + std::to_string(i),
                                      "Pla\xc3\xa7"
                                      "a Major " +
                                          std::to_string(i),
                                      "08" + std::to_string(100 + i) + " Vic", "BARCELONA"};
    for (std::string& line : label) {
      if (line.size() > width) line.resize(width);
    }
    if (label.size() > lines) label.resize(lines);
    labels.push_back(label);
  }
  return labels;
}

// A sheet of the user's own: A4, four across (none of the built-in set is).
const char kFourAcrossA4[] =
    "<Glabels-templates><Template brand=\"Proves\" part=\"A4-4x10\" size=\"A4\">"
    "<Label-rectangle width=\"48.5mm\" height=\"25.4mm\"><Layout nx=\"4\" ny=\"10\" x0=\"8mm\" "
    "y0=\"21.5mm\" dx=\"48.5mm\" dy=\"25.4mm\"/></Label-rectangle></Template></Glabels-templates>";

struct SheetRunCase {
  const char* sheet;
  long characters, lines;
  int first;  // position of the first label, from 0
};

class LabelSheetRunTest : public ::testing::TestWithParam<SheetRunCase> {};

// A run of labels as the program writes it for the sheet its user file names, starting at a
// later label of the first sheet, then printed by the spooler.
TEST_P(LabelSheetRunTest, EveryWordInsideItsLabelInOrder) {
  const SheetRunCase& c = GetParam();
  testing::TempDir dir;
  fs::create_directories(dir.File("templates"));
  WriteFile(dir.File("templates/proves.xml"), kFourAcrossA4);
  WriteFile(dir.File("Nera.ini"), std::string("[Etiquetes]\r\nFull=") + c.sheet + "\r\n");
  ResetProgramState();
  platform::HostEnvironment env;
  platform::HostFileSystem files;
  platform::Services saved = platform::Current();
  platform::Current().env = &env;
  platform::Current().files = &files;
  Session().WorkDir = dir.path() + "/";
  const SheetSources sources{dir.File("templates"), {}};
  MailingParameters parameters;
  parameters.OutputKind = "E";
  parameters.LabelWidth = static_cast<int16_t>(c.characters);
  parameters.LinesPerLabel = static_cast<int16_t>(c.lines);
  parameters.FirstLabel = static_cast<int16_t>(c.first + 1);
  ApplyLabelSheet(ChooseLabelSheet(dir.File("Nera.ini"), sources), parameters);
  const std::vector<std::vector<std::string>> labels =
      Addresses(50, static_cast<size_t>(c.characters), static_cast<size_t>(c.lines));
  ASSERT_TRUE(OpenPrintFile("PDF"));
  {
    LabelSheet writer(parameters);
    for (const std::vector<std::string>& label : labels) {
      std::array<std::string, 5> address;
      for (size_t j = 0; j < label.size(); ++j) address[j] = platform::Utf8ToCp850(label[j]);
      writer.Add(address);
    }
    writer.Finish();
  }
  ASSERT_TRUE(ClosePrintFile());
  SpoolJob job;
  job.work_dir = dir.path() + "/";
  job.paper = PaperNamed("a4");
  job.sheet_sources = sources;
  const SpoolReport report = Spool(job);
  const SheetCatalogue catalogue = LoadSheetCatalogue(sources);
  platform::Current() = saved;
  ResetProgramState();
  ASSERT_EQ(report.exit_code, 0) << report.errors;
  EXPECT_EQ(report.errors, "");
  const LabelSheetSpec* sheet = catalogue.Find(c.sheet);
  ASSERT_NE(sheet, nullptr);
  const testing::PdfWords pdf = testing::ReadPdfWords(dir.File("vakprint.pdf"));
  EXPECT_EQ(testing::LabelsLandOnSheet(pdf, *sheet, labels, c.first), "");
}

INSTANTIATE_TEST_SUITE_P(
    TenSheets, LabelSheetRunTest,
    ::testing::Values(SheetRunCase{"Avery L7163", 45, 9, 0}, SheetRunCase{"Avery L7162", 40, 5, 3},
                      SheetRunCase{"Avery L7165", 45, 9, 7}, SheetRunCase{"Avery L7160", 40, 5, 20},
                      SheetRunCase{"Avery L7159", 30, 5, 1}, SheetRunCase{"Apli 01273", 30, 6, 23},
                      SheetRunCase{"Avery 5160", 30, 5, 4}, SheetRunCase{"Avery 5161", 45, 5, 0},
                      SheetRunCase{"Avery 5163", 45, 9, 9}, SheetRunCase{"Avery 5167", 24, 3, 79},
                      SheetRunCase{"Proves A4-4x10", 30, 5, 2}),
    [](const ::testing::TestParamInfo<SheetRunCase>& info) {
      std::string name = info.param.sheet;
      std::erase_if(name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
      return name;
    });

// The spooler's run over labels print files in memory: the sheet it lays them out on, or the
// grid with a warning when the print file names none it can use.
class LabelSpoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.files.MakeDir("/work");
    services_.files.AddFile("/mine/bad.xml", "<Glabels-templates><Template brand=\"Bad\"");
    services_.files.AddFile(
        "/mine/tight.xml",
        "<Glabels-templates><Template brand=\"Tight\" part=\"T9\" size=\"A4\"><Label-rectangle "
        "width=\"70mm\" height=\"40mm\"><Layout nx=\"3\" ny=\"8\" x0=\"0\" y0=\"0\" dx=\"70mm\" "
        "dy=\"40mm\"/></Label-rectangle></Template></Glabels-templates>");
    job_.work_dir = "/work/";
    job_.paper = PaperNamed("a4");
    job_.sheet_sources = SheetSources{"/mine", {}};
  }
  platform::FakeServices services_;
  SpoolJob job_;
};

TEST_F(LabelSpoolTest, UsesTheSheetOrFallsBackToTheGrid) {
  const struct {
    const char* command;
    const char* warning;  // start of the warning; empty when the sheet is used
    const char* media;    // the PDF's page size
  } cases[] = {
      {"ETIQUETES 30 5 3x7 Avery L7160", "", "/MediaBox [ 0 0 595.275591 841.889764 ]"},
      {"ETIQUETES 30 5 3x10 avery 5160", "", "/MediaBox [ 0 0 612 792 ]"},
      {"ETIQUETES 30 5 3x7 Avery L9999",
       "vakprint: label sheet \"Avery L9999\" is not known (vakprint --sheets lists the sheets); "
       "the labels are printed on the grid",
       "/MediaBox [ 0 0 595.275591 841.889764 ]"},
      {"ETIQUETES 30 5 3x8 Tight T9",
       "vakprint: label sheet \"Tight T9\" refused: /mine/tight.xml: Tight T9: 8 labels down do "
       "not fit",
       "/MediaBox [ 0 0 595.275591 841.889764 ]"},
      {"ETIQUETES 30 5 2x7 Avery L7160",
       "vakprint: label sheet \"Avery L7160\" has 3x7 labels, the print file 2x7; the labels are "
       "printed on the grid",
       "/MediaBox [ 0 0 595.275591 841.889764 ]"},
      {"ETIQUETES 30 five 3x7 Avery L7160",
       "vakprint: the labels command \"*ETIQUETES 30 five 3x7 Avery L7160\" does not give",
       "/MediaBox [ 0 0 595.275591 841.889764 ]"},
  };
  for (const auto& c : cases) {
    job_.paper = PaperNamed("letter");
    services_.files.AddFile("/work/vakprint.tmp", std::string("DEVICEPDF\r\n*") + c.command +
                                                      "\r\nPAGE 35 \r\n 1 ,Nom, 1 \r\n");
    if (*c.warning) job_.paper = PaperNamed("a4");
    const SpoolReport report = Spool(job_);
    EXPECT_EQ(report.exit_code, 0) << c.command;
    EXPECT_EQ(report.errors.rfind(c.warning, 0), 0u) << c.command << ": " << report.errors;
    if (!*c.warning) {
      EXPECT_EQ(report.errors, "") << c.command;
    }
    EXPECT_NE(services_.files.Contents("/work/vakprint.pdf").find(c.media), std::string::npos)
        << c.command;
  }
}

TEST_F(LabelSpoolTest, LinesTooLongForTheLabelAreCutAndCounted) {
  // Four across on Letter with 45 characters a line: at the smallest size about 32 fit; the
  // second label's two long lines, and a line past the labels of the sheet, are cut.
  services_.files.AddFile("/work/vakprint.tmp",
                          "DEVICEPDF\r\n*ETIQUETES 45 3 4x20 Avery 5167\r\nPAGE 60 \r\n"
                          " 1 ,short, 0 \r\n 46 ," +
                              std::string(45, 'x') +
                              ", 1 \r\n"
                              " 46 ," +
                              std::string(40, 'y') +
                              ", 1 \r\n"
                              " 181 ,beyond the fourth label, 1 \r\n");
  const SpoolReport report = Spool(job_);
  EXPECT_EQ(report.exit_code, 0);
  EXPECT_EQ(report.errors, "vakprint: 3 label lines did not fit their label and were cut\n");
}

}  // namespace
}  // namespace zem::vakprint
