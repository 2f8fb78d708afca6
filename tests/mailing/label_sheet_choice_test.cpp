// The label sheet an installation names in its user file, and what it makes of a labels run's
// parameters.
#include "mailing/label_sheet_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_services.h"

namespace zem {
namespace {

struct ChoiceCase {
  const char* name;
  std::string user_file;  // Nera.ini's text
  std::string sheet;
  int across, down;
  int labels_per_page;  // of a labels run of 16 labels a page, once the sheet is applied
};

class LabelSheetChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LabelSheetChoiceTest, ReadsTheSheetTheUserFileNames) {
  const ChoiceCase& c = GetParam();
  platform::FakeServices services;
  services.files.AddFile("/vak/Nera.ini", c.user_file);
  const LabelSheetChoice choice = ChooseLabelSheet("/vak/Nera.ini", SheetSources{});
  EXPECT_EQ(choice.name, c.sheet);
  EXPECT_EQ(choice.across, c.across);
  EXPECT_EQ(choice.down, c.down);
  MailingParameters labels;
  labels.OutputKind = "E";
  ApplyLabelSheet(choice, labels);
  EXPECT_EQ(labels.LabelSheetName, c.sheet);
  EXPECT_EQ(labels.LabelsAcross, c.across);
  EXPECT_EQ(labels.LabelsPerPage, c.labels_per_page);
  // Letters keep their parameters.
  MailingParameters letters;
  ApplyLabelSheet(choice, letters);
  EXPECT_EQ(letters.LabelSheetName, "");
  EXPECT_EQ(letters.LabelsPerPage, MailingParameters().LabelsPerPage);
}

INSTANTIATE_TEST_SUITE_P(
    UserFiles, LabelSheetChoiceTest,
    ::testing::Values(
        ChoiceCase{"NoneNamed", "[Administrador]\r\nMEM1=Finques\r\n", "", 2, 0, 16},
        ChoiceCase{"EmptyKey", "[Etiquetes]\r\nFull=  \r\n", "", 2, 0, 16},
        ChoiceCase{"TwoAcross", "[Etiquetes]\r\nFull=Avery L7163\r\n", "Avery L7163", 2, 7, 14},
        ChoiceCase{"ThreeAcrossAnyCase", "[etiquetes]\r\nfull= APLI 01273 \r\n", "APLI 01273", 3, 8,
                   24},
        // A sheet the catalogue does not hold goes to the spooler by name on the old
        // grid; the spooler says why it prints the grid.
        ChoiceCase{"UnknownSheet", "[Etiquetes]\r\nFull=Nobody 1\r\n", "Nobody 1", 2, 0, 16}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zem
