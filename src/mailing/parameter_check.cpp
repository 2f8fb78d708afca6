#include "mailing/parameter_check.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "format/dates.h"
#include "format/number_check.h"
#include "format/text_utils.h"
#include "forms/form_engine.h"
#include "forms/form_tables.h"
#include "mailing/dunning_levels.h"
#include "screen/keyboard.h"
#include "screen/message.h"
#include "startup/catalogue.h"
#include "startup/session.h"

namespace zem {

namespace {

constexpr int16_t kParameterScreen = 1;
constexpr int16_t kConfirmationScreen = 2;
// "Review before printing" (S/N); a form without it reads as N.
constexpr int16_t kReviewField = 20;
constexpr int16_t kReprintScreen = 4;

std::string V(int16_t field) {
  return FieldValue(kParameterScreen, field);
}

// A count from the screen, held within the 16-bit range.
int16_t Count(int16_t field) {
  return static_cast<int16_t>(std::min(LeadingValue(V(field)), 32767.0));
}

}  // namespace

MailingParameters ParametersFromScreen() {
  MailingParameters p;
  p.LetterDate = ParseDate(V(1));
  p.TemplateName = V(2);
  p.FirstCode = PackCode(V(3) + "." + V(4));
  p.LastCode = PackCode(V(5) + "." + V(6));
  p.StateSelector = V(7);
  p.MinCount = Count(8);
  p.MaxCount = Count(9);
  p.MinTotal = LeadingValue(V(10));
  p.MaxTotal = LeadingValue(V(11));
  p.OutputKind = V(12);
  p.LabelWidth = Count(13);
  p.LinesPerLabel = Count(14);
  p.LabelsPerPage = Count(15);
  p.LabelsAcross = 2;
  // A form without the field (an older form) keeps the first label.
  p.FirstLabel = std::max<int16_t>(Count(16), 1);
  p.Review = TrimBlanks(V(kReviewField)) == "S";
  // Fields a form may lack (then blank): blank keeps the default.
  p.MinimumAge = Count(17);
  p.TemplateByLevel = TrimBlanks(V(18)) == "S";
  p.MinimumLevel = std::max<int16_t>(1, Count(19));
  return p;
}

namespace {

// Templates by level need the installation's level templates; the typed template may then be
// blank when the first level has one.
bool TemplateMissing(const MailingParameters& p) {
  if (!p.Letters()) return false;
  if (!p.TemplateByLevel) return IsAllChar(p.TemplateName, ' ');
  const LevelTemplates templates =
      ReadLevelTemplates(Session().RootDir + "Nera.ini", Session().Language);
  if (templates.Highest() == 0) {
    ShowMessageAndWait(12, Translate("AMB EL MODEL PER NIVELLS CAL CONFIGURAR [Reclamacions] A "
                                     "Nera.ini"));
    return true;
  }
  return IsAllChar(p.TemplateName, ' ') && templates.ForLevel(1).empty();
}

}  // namespace

int16_t CheckParameters(int16_t screen, int16_t& key) {
  if (screen != kParameterScreen || key == keys::kEsc || key == keys::kF8) return 0;
  const MailingParameters p = ParametersFromScreen();
  bool redo = p.FirstCode > p.LastCode || p.MinCount > p.MaxCount || p.MinTotal > p.MaxTotal ||
              TemplateMissing(p);
  if (p.LabelsPerPage % p.LabelsAcross != 0) {
    redo = true;
    ShowMessageAndWait(12, FormText("LES ETIQUETES PER P\xb7GINA HAN DE SER DIVISIBLES PER ") +
                               NumberText(p.LabelsAcross));
  }
  if (!redo) {
    SetFieldValue(kConfirmationScreen, 1, "");
    RunScreen(kConfirmationScreen, 0, 0, key);
    redo = TrimBlanks(FieldValue(kConfirmationScreen, 1)) != "S";
  }
  return redo ? -1 : 0;
}

void InstallParameterScreen() {
  Form().CompletionCheck = CheckParameters;
}

std::optional<MailingParameters> RunParameterScreen(const ReprintRequest& reprint) {
  for (;;) {
    int16_t key = 0;
    RunScreen(kParameterScreen, 0, 0, key);
    if (key == keys::kEsc) return std::nullopt;
    if (key != keys::kF8) return ParametersFromScreen();
    // F8: a logged run printed again; a form without the screen that asks for it does nothing.
    if (!reprint || ScreenAt(kReprintScreen) == nullptr) continue;
    SetFieldValue(kReprintScreen, 1, "");
    int16_t asked = 0;
    RunScreen(kReprintScreen, 0, 0, asked);
    const double run = LeadingValue(FieldValue(kReprintScreen, 1));
    if (asked != keys::kEsc && run >= 1 && run <= 99999999) reprint(static_cast<int32_t>(run));
  }
}

}  // namespace zem
