/*
 * Tests the check made when the mailing's parameter screen is left. The test form has fifteen
 * plain fields and a confirmation screen. CheckParameters returns -1 to refuse, keeping the user
 * on the screen, and 0 to let them go on; only Enter on screen 1 is checked. The confirmation runs
 * after a check passes and blanks its answer field, so the answer still holding "Z" shows that no
 * confirmation was asked. Other tests drive RunScreen and the sample form's parameter screen
 * through queued keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/dates.h"
#include "format/text_utils.h"
#include "forms/form_engine.h"
#include "forms/form_tables.h"
#include "forms_fixture.h"
#include "mailing/letter_mailing.h"
#include "mailing/parameter_check.h"
#include "platform/cp850.h"
#include "platform/files.h"

namespace zem::testing {
namespace {

using namespace keys;

// The parameter screen with its fifteen fields as plain text fields, and the confirmation.
std::string ParameterForm() {
  // The field lengths in field order; field n sits on row n+2 with the label "Pn: ".
  const int lengths[15] = {8, 8, 4, 4, 4, 4, 1, 2, 2, 10, 10, 1, 3, 3, 3};
  // The header allows two screens of up to 15 fields, and screen 1 has 15 fields, no next screen
  // and a zero window.
  std::string text = "2,15\n\"d,1b,4800,5000\"\n15,0,0,0,0,0\n";
  for (int n = 0; n < 15; ++n)
    text += std::to_string(n + 2) + ",1,P" + std::to_string(n + 1) + ": ," +
            std::to_string(lengths[n]) + ",0,0,0,0,0,\"\"\n";
  text += "\"d,1b\"\n1,0,10,20,14,60\n2,2,Confirmeu (S/N): ,1,0,0,0,0,0,\"\"\n";
  return text;
}

// Field 1 holds day, month and year, read later as 20240305. Fields 3 to 6 give codes 12.1 to
// 12.9. Fields 8 and 9 give counts 1 to 99, and fields 10 and 11 totals 100 to 2000000000. Field
// 15 is the labels per page.
const std::vector<std::string> kValues = {"050324",     "RECCAT", "12", "1",  "12",
                                          "9",          "T",      "1",  "99", "100",
                                          "2000000000", "C",      "45", "9",  "16"};

// Notes the screen when the program discards pending keys before a message's key, then
// answers with Enter.
class NotingConsole : public platform::MemoryConsole {
 public:
  // Records the whole screen when pending keys are thrown away before a message's key, then queues
  // Enter so the message is dismissed.
  void DiscardInput() override {
    MemoryConsole::DiscardInput();
    noted.clear();
    for (int row = 1; row <= kRows; ++row) noted += RowText(row);
    Push(platform::InputEvent::Key(13));
  }
  std::string noted;
};

class ParameterCheckTest : public FormTest {
 protected:
  ParameterCheckTest() {
    Load(ParameterForm());
    for (int16_t n = 1; n <= 15; ++n) SetFieldValue(1, n, kValues[n - 1]);
    // The confirmation answer starts as "Z", so a blank answer shows that the confirmation ran.
    SetFieldValue(2, 1, "Z");  // blanked only when the confirmation runs
  }
};

struct RefusalCase {
  const char* name;
  int16_t field;
  std::string value;
};

class RefusalTest : public ParameterCheckTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, RefusesWithoutAskingForConfirmation) {
  SetFieldValue(1, GetParam().field, GetParam().value);
  int16_t key = kEnter;
  EXPECT_EQ(CheckParameters(1, key), -1);
  EXPECT_EQ(FieldValue(2, 1), "Z");
}

// Each case makes one limit pass the other, such as field 5 falling below field 3 or field 10
// rising above field 11, or it blanks the template name in field 2.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest,
                         ::testing::Values(RefusalCase{"PropertiesCrossed", 5, "11"},
                                           RefusalCase{"UnitsCrossed", 6, "0"},
                                           RefusalCase{"CountsCrossed", 9, "0"},
                                           RefusalCase{"TotalsCrossed", 10, "3000000000"},
                                           RefusalCase{"LettersWithoutTemplate", 2, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Output kind E with 15 labels per page is refused. The number after the translated text stays
// outside the brackets, the refusal beeps once, and no window is left open.
TEST_F(ParameterCheckTest, LabelsPerPageThatDoNotFillRowsAreRefusedWithATranslatedMessage) {
  NotingConsole console;
  platform::Current().console = &console;
  Form().TranslateText = [](const std::string& text) { return "[" + text + "]"; };
  SetFieldValue(1, 12, "E");
  SetFieldValue(1, 15, "15");
  int16_t key = kEnter;
  EXPECT_EQ(CheckParameters(1, key), -1);
  EXPECT_NE(console.noted.find("[LES ETIQUETES PER P\xb7GINA HAN DE SER DIVISIBLES PER ]2"),
            std::string::npos);
  EXPECT_EQ(console.beeps(), 1);
  EXPECT_EQ(FieldValue(2, 1), "Z");
  EXPECT_EQ(Windows().WindowDepth, 0);
}

// Esc passes even with crossed fields, and screen 2 is never checked.
TEST_F(ParameterCheckTest, EscAndOtherScreensPassUnchecked) {
  SetFieldValue(1, 5, "11");
  int16_t key = kEsc;
  EXPECT_EQ(CheckParameters(1, key), 0);
  key = kEnter;
  EXPECT_EQ(CheckParameters(2, key), 0);
  // The confirmation screen did not run: its answer field was not blanked.
  EXPECT_EQ(TrimBlanks(FieldValue(2, 1)), "Z");
}

// Each round presses Enter on all 15 fields, then answers the confirmation. "N" starts the
// parameter screen again, and "S" ends it with Enter, so every queued key is used.
TEST_F(ParameterCheckTest, AnAnswerOtherThanSStartsTheParameterScreenAgain) {
  InstallParameterScreen();
  for (const char* answer : {"N", "S"}) {
    for (int n = 0; n < 15; ++n) PushKey(kEnter);
    services.console.PushKeys(answer);
    PushKey(kEnter);
  }
  int16_t key = 0;
  RunScreen(1, 0, 0, key);
  EXPECT_EQ(key, kEnter);
  EXPECT_EQ(services.console.Pending(), 0u);
  const MailingParameters p = ParametersFromScreen();
  EXPECT_EQ(p.LetterDate, PackDigits("20240305"));
  EXPECT_EQ(p.TemplateName, "RECCAT  ");
  EXPECT_EQ(p.FirstCode, PackCode("12.1"));
  EXPECT_EQ(p.LastCode, PackCode("12.9"));
  EXPECT_EQ(p.StateSelector, "T");
  EXPECT_EQ(p.MaxCount, 99);
  EXPECT_EQ(p.MinTotal, 100);
  EXPECT_EQ(p.MaxTotal, 2000000000);
  EXPECT_EQ(p.OutputKind, "C");
  EXPECT_EQ(p.LabelsPerPage, 16);
  EXPECT_EQ(p.LabelsAcross, 2);
}

// F8 on the sample form's parameter screen asks for a logged run's number and hands it on,
// whatever its size; Esc there, or no number, prints nothing again.
TEST_F(FormTest, TheSampleFormAsksForTheRunToPrintAgain) {
  std::string source;
  ASSERT_TRUE(platform::HostFileSystem().ReadFile(
      std::string(ZEM_SOURCE_DIR) + "/sample/FORMS/ZEMBRALO.QFM", &source));
  Load(platform::Utf8ToCp850(source));
  // A blank letter date takes the session's (the parameter screen's default).
  Session().SessionDate = PackDigits("20261213");
  struct Case {
    std::string typed;
    int16_t end;
    std::vector<int32_t> reprinted;
  };
  const Case cases[] = {{"7", kEnter, {7}},
                        {"100", kEnter, {100}},
                        {"12345678", kEnter, {12345678}},
                        {"", kEnter, {}},
                        {"100", kEsc, {}}};
  for (const Case& c : cases) {
    // Every case ends with Esc on the parameter screen, after which RunParameterScreen returns
    // false. Only a non-empty number ended by Enter reaches the callback, whatever its size.
    PushKey(kF8);
    services.console.PushKeys(c.typed);
    PushKey(c.end);
    PushKey(kEsc);
    std::vector<int32_t> reprinted;
    EXPECT_FALSE(RunParameterScreen([&](int32_t run) { reprinted.push_back(run); }));
    EXPECT_EQ(reprinted, c.reprinted) << c.typed;
    EXPECT_EQ(services.console.Pending(), 0u) << c.typed;
  }
}

}  // namespace
}  // namespace zem::testing
