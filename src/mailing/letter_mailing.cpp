#include "mailing/letter_mailing.h"

#include "mailing/label_sheet_choice.h"
#include "mailing/run_review.h"
#include "platform/services.h"
#include "screen/keyboard.h"
#include "screen/message.h"
#include "startup/session.h"

namespace zem {

MailingResources SessionResources(const std::array<std::string, 8>& letterhead) {
  MailingResources resources;
  resources.Letterhead = letterhead;
  resources.OutputDevice = Session().OutputDevice;
  resources.Spooler = platform::Files().HostPath(Session().ExeDir + "VAKPRINT");
  resources.HonourExclusions = true;
  return resources;
}

void RunLetterMailing(const ParameterScreen& screen) {
  const std::array<std::string, 8> letterhead = ReadLetterhead();
  for (;;) {
    SetColour("n");
    platform::Screen().Clear();
    std::optional<MailingParameters> parameters = screen ? screen() : std::nullopt;
    if (!parameters) return;
    ApplyLabelSheet(ChooseLabelSheet(Session().RootDir + "Nera.ini", DefaultSheetSources()),
                    *parameters);
    const std::string problem = LabelParameterProblem(*parameters);
    if (!problem.empty()) {
      ShowMessageAndWait(12, problem);
      continue;
    }
    MailingRun run(*parameters, SessionResources(letterhead));
    if (parameters->Review) {
      ReviewAndRun(run);
    } else {
      run.Run();
    }
  }
}

}  // namespace zem
