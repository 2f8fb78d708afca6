// A run's dunning side: each kept unit's level from the log, its template by level, the
// minimum level, and the log entries of what the run wrote.

#include "mailing/dunning_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/dates.h"
#include "mailing/history_entries.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "support/fake_services.h"
#include "support/letter_log_fixture.h"

namespace zem::testing {
namespace {

std::string Unit(const char* digits) {
  return PackDigits(digits);
}

SelectedUnit Kept(const char* unit, std::vector<const char*> receipt_dates) {
  SelectedUnit selected;
  selected.Code = Unit(unit);
  for (const char* date : receipt_dates) {
    selected.Receipts.push_back({PackDigits(date), 10000, PackDigits("0001")});
  }
  selected.ReceiptCount = static_cast<int>(receipt_dates.size());
  selected.ReceiptTotal = 10000.0 * static_cast<double>(receipt_dates.size());
  return selected;
}

std::string Value(const SelectedUnit& unit, const std::string& name) {
  for (const MergeValue& value : unit.ExtraMergeValues) {
    if (value.Name == name) return value.Value;
  }
  return "?";
}

struct SelectionCase {
  const char* name;
  const char* unit;
  std::vector<const char*> receipts;
  bool by_level;
  int minimum_level;
  bool kept;
  std::string level;
  std::string template_name;  // the unit's own template after the selection
};

// A letter log in which unit 1.1 is at level 3 and unit 1.2 paid an old debt.
class DunningLog : public LetterLogFixture {
 protected:
  void SetUp() override {
    LetterLogFixture::SetUp();
    // Unit 1.1 had letters on 1 November and 1 December; unit 1.2 one in March, about a debt
    // it paid since.
    // One letter per run: a run writes to a unit once.
    for (auto [unit, date] :
         {std::pair{"00010001", "20261101"}, {"00010001", "20261201"}, {"00010002", "20260301"}}) {
      std::vector<LoggedLetter> earlier(1);
      earlier[0].UnitCode = Unit(unit);
      earlier[0].LetterDate = PackDigits(date);
      earlier[0].Template = "RECCAT";
      int32_t run = 0;
      ASSERT_EQ(log_.WriteRun(earlier, {}, &run), 0);
    }
  }
};

class DunningOfAUnit : public DunningLog, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(DunningOfAUnit, GetsItsLevelAndTemplate) {
  const SelectionCase& c = GetParam();
  MailingParameters parameters;
  parameters.TemplateName = "TYPED";
  parameters.TemplateByLevel = c.by_level;
  parameters.MinimumLevel = static_cast<int16_t>(c.minimum_level);
  LevelTemplates templates;
  templates.ByLevel = {"FIRST", "SECOND", "FINAL"};
  DunningSelection selection(log_, templates, parameters);
  SelectedUnit unit = Kept(c.unit, c.receipts);
  EXPECT_EQ(selection.Apply(unit), c.kept);
  EXPECT_EQ(selection.LogStatus(), 0);
  if (!c.kept) return;
  EXPECT_EQ(Value(unit, "NIVELL"), c.level);
  EXPECT_EQ(unit.TemplateName, c.template_name);
}

INSTANTIATE_TEST_SUITE_P(
    Dunning, DunningOfAUnit,
    ::testing::Values(
        SelectionCase{"NewDebtorFirstLevel", "00020001", {"20261001"}, true, 1, true, "1", "FIRST"},
        SelectionCase{
            "StillOwingThirdLevel", "00010001", {"20261001"}, true, 1, true, "3", "FINAL"},
        SelectionCase{"OnlyLettersSinceTheOldestReceipt",
                      "00010001",
                      {"20261115"},
                      true,
                      1,
                      true,
                      "2",
                      "SECOND"},
        SelectionCase{
            "PaidOldDebtStartsAgain", "00010002", {"20261001"}, true, 1, true, "1", "FIRST"},
        SelectionCase{"TypedTemplateKept", "00010001", {"20261001"}, false, 1, true, "3", ""},
        SelectionCase{
            "BelowTheMinimumLevelDropped", "00020001", {"20261001"}, true, 3, false, "", ""},
        SelectionCase{
            "AtTheMinimumLevelKept", "00010001", {"20260101"}, true, 3, true, "3", "FINAL"}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(DunningOfAUnit, LogEntriesFollowTheReport) {
  MailingParameters parameters;
  parameters.TemplateName = "TYPED";
  parameters.TemplateByLevel = true;
  LevelTemplates templates;
  templates.ByLevel = {"FIRST", "SECOND"};
  DunningSelection selection(log_, templates, parameters);
  SelectedUnit first = Kept("00010001", {"20261001", "20261101"});
  SelectedUnit second = Kept("00020001", {"20261001"});
  ASSERT_TRUE(selection.Apply(first));
  ASSERT_TRUE(selection.Apply(second));
  RunReport report;
  // The run wrote only the second unit (the first was taken out in review, say).
  report.Units.push_back({second.Code, "", 1, 10000, OutputKind::kLetter, 4});
  const std::vector<RunLogEntry> entries = selection.TakeEntries(report);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].UnitCode, second.Code);
  EXPECT_EQ(entries[0].Level, 1);
  EXPECT_EQ(entries[0].Template, "FIRST");
  EXPECT_EQ(entries[0].FirstPage, 4);
  ASSERT_EQ(entries[0].ReceiptKeys.size(), 1u);
  EXPECT_EQ(entries[0].ReceiptKeys[0], PackDigits("20261001") + PackDigits("0001"));
}

// The history's merge entries go to a letter only when its template, or one it includes,
// names one of them: other templates print as before and the letter costs no more.
struct NamesCase {
  const char* name;
  const char* letter;  // TEXTOS\TYPED.txt; null: none
  bool given;
};

class HistoryEntriesOfAUnit : public DunningLog, public ::testing::WithParamInterface<NamesCase> {};

TEST_P(HistoryEntriesOfAUnit, FollowTheTemplate) {
  const NamesCase& c = GetParam();
  std::filesystem::create_directories(dir_.File("TEXTOS"));
  if (c.letter != nullptr) {
    std::ofstream(dir_.File("TEXTOS/TYPED.txt"), std::ios::binary) << c.letter;
  }
  std::ofstream(dir_.File("TEXTOS/PEU.txt"), std::ios::binary) << "Total: @TotLletres\r\n";
  MailingParameters parameters;
  parameters.TemplateName = "TYPED";
  DunningSelection selection(log_, LevelTemplates{}, parameters);
  SelectedUnit unit = Kept("00010001", {"20261001"});
  ASSERT_TRUE(selection.Apply(unit));
  EXPECT_EQ(unit.ExtraMergeValues.size(), c.given ? kHistoryEntryNames.size() : 0u);
  EXPECT_EQ(Value(unit, "NIVELL"), c.given ? "3" : "?");
}

INSTANTIATE_TEST_SUITE_P(
    Dunning, HistoryEntriesOfAUnit,
    ::testing::Values(NamesCase{"NamedTrimmed", "Carta @NIVELL.\r\n", true},
                      NamesCase{"NamedAsStoredInLowerCase", "\x01#relcartes\r\n", true},
                      NamesCase{"NamedInAnIncludedTemplate", "Carta\r\n@+PEU\r\n", true},
                      NamesCase{"OnlyLongerNamesAndPlainWords",
                                "NIVELL @NIVELLS @DES0 #NUMCARTES2\r\n", false},
                      NamesCase{"UnreadableTemplateGetsThem", nullptr, true}),
    [](const ::testing::TestParamInfo<NamesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zem::testing
