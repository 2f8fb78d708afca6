// The label sheet an installation names in its user file, and the labels command a run of
// labels writes for it.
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
  std::string command;  // for 45 x 5 labels, 8 rows to a page (or the sheet's own rows)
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
  EXPECT_EQ(LabelSheetCommand(choice, 45, 5, choice.known() ? choice.down : 8), c.command);
}

INSTANTIATE_TEST_SUITE_P(
    UserFiles, LabelSheetChoiceTest,
    ::testing::Values(ChoiceCase{"NoneNamed", "[Administrador]\r\nMEM1=Finques\r\n", "", 2, 0, ""},
                      ChoiceCase{"EmptyKey", "[Etiquetes]\r\nFull=  \r\n", "", 2, 0, ""},
                      ChoiceCase{"TwoAcross", "[Etiquetes]\r\nFull=Avery L7163\r\n", "Avery L7163",
                                 2, 7, "ETIQUETES 45 5 2x7 Avery L7163"},
                      ChoiceCase{"ThreeAcrossAnyCase", "[etiquetes]\r\nfull= APLI 01273 \r\n",
                                 "APLI 01273", 3, 8, "ETIQUETES 45 5 3x8 APLI 01273"},
                      // A sheet the catalogue does not hold goes to the spooler by name on the old
                      // grid; the spooler says why it prints the grid.
                      ChoiceCase{"UnknownSheet", "[Etiquetes]\r\nFull=Nobody 1\r\n", "Nobody 1", 2,
                                 0, "ETIQUETES 45 5 2x8 Nobody 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zem
