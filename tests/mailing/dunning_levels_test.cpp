// Dunning levels: the templates configured per level, a unit's level from its logged letters,
// the age limit of receipts, and the merge data entries that tell a letter about its history.

#include "mailing/dunning_levels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/config_file.h"
#include "format/dates.h"
#include "mailing/dunning_keys.h"
#include "mailing/history_entries.h"
#include "mailing/receipt_age.h"
#include "support/merge_fixture.h"

namespace zem::testing {
namespace {

// One configuration file and language, with the highest level it should report and the template
// expected for levels 1, 2, … in order; only as many levels as the list holds are checked.
struct TemplatesCase {
  const char* name;
  const char* ini;
  const char* language;
  int highest;
  std::vector<std::string> for_levels;  // ForLevel(1), ForLevel(2), ... ForLevel(4)
};

// MergeTest supplies services_, whose fake files hold the configuration; the test adds it as
// /VAK/Nera.ini and reads it through the path C:\VAK\Nera.ini, and every case with templates
// expects that read to find the added file.
class LevelTemplatesRead : public MergeTest, public ::testing::WithParamInterface<TemplatesCase> {};

// Level i+1 is compared with for_levels[i], so a list longer than Highest() also checks what
// levels above the highest give.
TEST_P(LevelTemplatesRead, GivesEachLevelItsTemplate) {
  const TemplatesCase& c = GetParam();
  services_.files.AddFile("/VAK/Nera.ini", c.ini);
  const LevelTemplates templates = ReadLevelTemplates("C:\\VAK\\Nera.ini", c.language);
  EXPECT_EQ(templates.Highest(), c.highest);
  for (size_t i = 0; i < c.for_levels.size(); ++i) {
    EXPECT_EQ(templates.ForLevel(static_cast<int>(i) + 1), c.for_levels[i]) << "level " << i + 1;
  }
}

// Common keys Nivell1 to Nivell3, plus the same levels with the SPA suffix, with CRLF line ends as
// the configuration files have them.
constexpr char kThreeLevels[] =
    "[Reclamacions]\r\nNivell1=RECCAT\r\nNivell2=RECCAT2\r\nNivell3=RECCAT3\r\n"
    "Nivell1SPA=RECCAS\r\nNivell2SPA=RECCAS2\r\nNivell3SPA=RECCAS3\r\n";

// Three spaces stand for the common language. A level above the highest repeats the highest's
// template (Catalan level 4 gives RECCAT3). A missing level takes the one below (Nivell2 absent
// gives RECCAT). A blank value counts as no key, so Highest is 1. With OCI, level 1 falls back to
// the common RECCAT while level 2 uses its own RECOCI2.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelTemplatesRead,
    ::testing::Values(
        TemplatesCase{"NoneConfigured", "[Administrador]\r\nMEM1=X\r\n", "   ", 0, {"", "", ""}},
        TemplatesCase{
            "Catalan", kThreeLevels, "   ", 3, {"RECCAT", "RECCAT2", "RECCAT3", "RECCAT3"}},
        TemplatesCase{
            "Spanish", kThreeLevels, "SPA", 3, {"RECCAS", "RECCAS2", "RECCAS3", "RECCAS3"}},
        // A language without keys of its own takes the common ones.
        TemplatesCase{
            "GalicianFallsBack", kThreeLevels, "GLG", 3, {"RECCAT", "RECCAT2", "RECCAT3"}},
        TemplatesCase{
            "OwnLanguageOnlyForSomeLevels",
            "[Reclamacions]\r\nNivell1=RECCAT\r\nNivell2=RECCAT2\r\nNivell2OCI=RECOCI2\r\n",
            "OCI",
            2,
            {"RECCAT", "RECOCI2", "RECOCI2"}},
        TemplatesCase{"GapUsesTheLevelBelow",
                      "[Reclamacions]\r\nNivell1=RECCAT\r\nNivell3=FINAL\r\n",
                      "   ",
                      3,
                      {"RECCAT", "RECCAT", "FINAL", "FINAL"}},
        TemplatesCase{"BlankValueIsNone",
                      "[Reclamacions]\r\nNivell1=RECCAT\r\nNivell2=   \r\n",
                      "   ",
                      1,
                      {"RECCAT", "RECCAT"}}),
    [](const ::testing::TestParamInfo<TemplatesCase>& info) { return info.param.name; });

// Only the date and template are filled; the default "RECCAT" counts as a letter, while "labels"
// does not.
LoggedLetter Logged(const char* letter_date, const char* kind = "RECCAT") {
  LoggedLetter letter;
  letter.LetterDate = PackDigits(letter_date);
  letter.Template = kind;
  return letter;
}

// expected_dates also fixes Sent, which must equal their count, and PreviousDate, which must be
// the last of them.
struct LevelCase {
  const char* name;
  std::vector<LoggedLetter> logged;
  const char* oldest_receipt;
  int highest;
  int expected_level;
  std::vector<std::string> expected_dates;  // unpacked
};

class LevelOfAUnit : public ::testing::TestWithParam<LevelCase> {};

// Level is letters sent plus one, capped at highest: OneEarlierLetter has one letter on or after
// 20261001, so level 2. With highest 0 there is no cap: three letters give 4. CappedAtTheHighest
// keeps all four dates even though the level stops at 3. Dates come back in date order even when
// logged out of order.
TEST_P(LevelOfAUnit, CountsTheLettersAboutTheSameDebt) {
  const LevelCase& c = GetParam();
  const LetterHistory history = HistorySince(c.logged, PackDigits(c.oldest_receipt));
  EXPECT_EQ(DunningLevel(history, c.highest), c.expected_level);
  std::vector<std::string> dates;
  for (const std::string& date : history.Dates) dates.push_back(UnpackDigits(date));
  EXPECT_EQ(dates, c.expected_dates);
  EXPECT_EQ(history.Sent, static_cast<int>(c.expected_dates.size()));
  EXPECT_EQ(UnpackDigits(history.PreviousDate()),
            c.expected_dates.empty() ? "" : c.expected_dates.back());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelOfAUnit,
    ::testing::Values(
        LevelCase{"NeverWritten", {}, "20261001", 3, 1, {}},
        LevelCase{"OneEarlierLetter", {Logged("20261108")}, "20261001", 3, 2, {"20261108"}},
        // Letters about a debt that was paid before the oldest receipt now selected.
        LevelCase{"OlderDebtNotCounted",
                  {Logged("20250310"), Logged("20250410"), Logged("20261108")},
                  "20261001",
                  3,
                  2,
                  {"20261108"}},
        LevelCase{
            "LetterOnTheReceiptsDateCounts", {Logged("20261001")}, "20261001", 3, 2, {"20261001"}},
        LevelCase{"LabelsAreNotLetters", {Logged("20261108", "labels")}, "20261001", 3, 1, {}},
        LevelCase{"CappedAtTheHighest",
                  {Logged("20261108"), Logged("20261109"), Logged("20261110"), Logged("20261111")},
                  "20261001",
                  3,
                  3,
                  {"20261108", "20261109", "20261110", "20261111"}},
        LevelCase{"NoLevelsConfiguredNoCap",
                  {Logged("20261110"), Logged("20261108"), Logged("20261109")},
                  "20261001",
                  0,
                  4,
                  {"20261108", "20261109", "20261110"}}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

struct AgeCase {
  const char* name;
  const char* receipt;
  const char* letter;
  int minimum_days;
  bool counts;
};

class ReceiptAge : public ::testing::TestWithParam<AgeCase> {};

// The receipt must be at least minimum_days before the letter date.
TEST_P(ReceiptAge, CountsOnlyReceiptsOldEnough) {
  const AgeCase& c = GetParam();
  EXPECT_EQ(ReceiptOldEnough(PackDigits(c.receipt), PackDigits(c.letter), c.minimum_days),
            c.counts);
}

// 20261108 to 20261208 is 30 days, so it counts at 30, while 20261109 gives 29 and does not.
// 20251201 to 20260115 is 30+15 = 45. 20240130 to 20240301 passes 29 February: 1+29+1 = 31. A
// limit of zero or below counts every receipt, even one dated after the letter; with a limit of 1,
// that later receipt does not count.
INSTANTIATE_TEST_SUITE_P(
    Levels, ReceiptAge,
    ::testing::Values(AgeCase{"NoLimitCountsEverything", "20261207", "20261208", 0, true},
                      AgeCase{"NoLimitCountsALaterReceipt", "20261231", "20261208", 0, true},
                      AgeCase{"ExactlyOldEnough", "20261108", "20261208", 30, true},
                      AgeCase{"OneDayTooYoung", "20261109", "20261208", 30, false},
                      AgeCase{"AcrossAYearEnd", "20251201", "20260115", 45, true},
                      AgeCase{"AcrossALeapDay", "20240130", "20240301", 31, true},
                      AgeCase{"LaterThanTheLetter", "20261209", "20261208", 1, false},
                      AgeCase{"NegativeLimitIsNone", "20261209", "20261208", -5, true}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return info.param.name; });

// Returns "?" when the name is absent, so a missing entry can be told from one with an empty
// value, such as FirstLetter's CARTAANT.
std::string EntryValue(const std::vector<MergeValue>& values, const std::string& name) {
  for (const MergeValue& value : values) {
    if (value.Name == name) return value.Value;
  }
  return "?";
}

struct EntriesCase {
  const char* name;
  int level;
  std::vector<const char*> dates;
  double total;
  std::string previous, count, list, words;
};

class HistoryEntries : public MergeTest, public ::testing::WithParamInterface<EntriesCase> {};

// AppendHistoryValues must add exactly five values, one for each of the names checked below.
TEST_P(HistoryEntries, TellTheLetterItsHistory) {
  const EntriesCase& c = GetParam();
  LetterHistory history;
  for (const char* date : c.dates) history.Dates.push_back(PackDigits(date));
  history.Sent = static_cast<int>(history.Dates.size());
  std::vector<MergeValue> values;
  AppendHistoryValues(values, c.level, history, c.total);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(EntryValue(values, "NIVELL"), std::to_string(c.level));
  EXPECT_EQ(EntryValue(values, "CARTAANT"), c.previous);
  EXPECT_EQ(EntryValue(values, "NUMCARTES"), c.count);
  EXPECT_EQ(EntryValue(values, "RELCARTES"), c.list);
  EXPECT_EQ(EntryValue(values, "TOTLLETRES"), c.words);
}

// Indent that begins each line of the RELCARTES list.
const std::string kTen(10, ' ');

// The expected count is right-aligned in four characters ("   0"). The list starts with byte 0x01,
// and each date is written as day/month/year without leading zeros, padded to eleven characters
// ("8/11/2026" plus 2 spaces, "1/1/2026" plus 3). After six dates comes CRLF and a new indent. The
// total reads as cents: 12000 gives "cent vint", 100 gives "un", and 12025 adds the cents' words.
INSTANTIATE_TEST_SUITE_P(
    Levels, HistoryEntries,
    ::testing::Values(
        EntriesCase{"FirstLetter", 1, {}, 12000, "", "   0", "\x01", "cent vint"},
        EntriesCase{"Second",
                    2,
                    {"20261108"},
                    12025,
                    "8/11/2026",
                    "   1",
                    "\x01" + kTen + "8/11/2026  ",
                    "cent vint vint-i-cinc c\x8antims"},
        EntriesCase{
            "SevenDatesWrapAfterSix",
            3,
            {"20260101", "20260201", "20260301", "20260401", "20260501", "20260601", "20260701"},
            100,
            "1/7/2026",
            "   7",
            "\x01" + kTen +
                "1/1/2026   1/2/2026   1/3/2026   1/4/2026   1/5/2026   1/6/2026   \r\n" + kTen +
                "1/7/2026   ",
            "un"}),
    [](const ::testing::TestParamInfo<EntriesCase>& info) { return info.param.name; });

struct KeysCase {
  const char* name;
  const char* section;
  bool accepted;
  int age;
  bool by_level;
  int level;
  std::string problem;
};

class UnattendedKeys : public MergeTest, public ::testing::WithParamInterface<KeysCase> {};

// The keys go into a [Tramesa] section of a fake run.ini, and value_of reads each one from it. A
// rejected case names the offending key=value in problem, and its parameters are left unchecked.
TEST_P(UnattendedKeys, SetTheDunningParameters) {
  const KeysCase& c = GetParam();
  services_.files.AddFile("/VAK/TMP/run.ini", std::string("[Tramesa]\r\n") + c.section);
  MailingParameters parameters;
  std::string problem;
  const auto value_of = [](const std::string& key) {
    return ReadConfigValue("C:\\VAK\\TMP\\run.ini", "Tramesa", key);
  };
  EXPECT_EQ(ReadDunningKeys(value_of, parameters, &problem), c.accepted);
  EXPECT_EQ(problem, c.problem);
  if (!c.accepted) return;
  EXPECT_EQ(parameters.MinimumAge, c.age);
  EXPECT_EQ(parameters.TemplateByLevel, c.by_level);
  EXPECT_EQ(parameters.MinimumLevel, c.level);
}

// Defaults are age 0, not by level and minimum level 1. The unrelated key Data is ignored.
// PerNivell takes only S or N, so "Si" is refused. DiesMinims=30 is accepted, but 1000 and
// non-numbers are refused. NivellMinim=0 is refused.
INSTANTIATE_TEST_SUITE_P(
    Levels, UnattendedKeys,
    ::testing::Values(
        KeysCase{"NoneKeepTheDefaults", "Data=081226\r\n", true, 0, false, 1, ""},
        KeysCase{"AllThree", "DiesMinims=30\r\nPerNivell=S\r\nNivellMinim=3\r\n", true, 30, true, 3,
                 ""},
        KeysCase{"NotByLevel", "PerNivell=N\r\n", true, 0, false, 1, ""},
        KeysCase{"AgeNotANumber", "DiesMinims=trenta\r\n", false, 0, false, 1, "DiesMinims=trenta"},
        KeysCase{"AgeTooLarge", "DiesMinims=1000\r\n", false, 0, false, 1, "DiesMinims=1000"},
        KeysCase{"LevelZero", "NivellMinim=0\r\n", false, 0, false, 1, "NivellMinim=0"},
        KeysCase{"ByLevelYes", "PerNivell=Si\r\n", false, 0, false, 1, "PerNivell=Si"}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zem::testing
