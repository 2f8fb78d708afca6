#include "mailing/letter_mailing.h"

#include "mailing/label_sheet_choice.h"
#include "mailing/reprint.h"
#include "mailing/run_review.h"
#include "mailing/run_summary.h"
#include "platform/services.h"
#include "screen/keyboard.h"
#include "screen/message.h"
#include "screen/windows.h"
#include "startup/session.h"

namespace zem {

MailingResources SessionResources(const std::array<std::string, 8>& letterhead) {
  MailingResources resources;
  resources.Letterhead = letterhead;
  resources.OutputDevice = Session().OutputDevice;
  resources.Spooler = platform::Files().HostPath(Session().ExeDir + "VAKPRINT");
  resources.HonourExclusions = true;
  // The spooler tells the program where the pages went, not the terminal behind the screen.
  resources.SpoolerArguments = {"--quiet"};
  resources.SpoolerResultFile = Session().WorkDir + "vakprint.res";
  return resources;
}

namespace {

// The run's summary until the operator presses a key; a run that failed is sounded.
void ShowSummary(const RunReport& report, int32_t logged_run) {
  ShowMessage(12, RunSummary(report, logged_run));
  if (!report.Succeeded()) Beep();
  FlushKeys();
  int16_t key = 0;
  WaitKey(key);
  CloseWindow();
}

}  // namespace

void RunLetterMailing(const ParameterScreen& screen) {
  const std::array<std::string, 8> letterhead = ReadLetterhead();
  // One merge engine for the session's runs: its line formats carry over as they always did.
  MergeEngine merge;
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
    MailingRun run(*parameters, SessionResources(letterhead), merge);
    const bool review = parameters->Review;
    const LoggedRun logged =
        RunWithLetterLog(run, SessionLetterLog(), [review](MailingRun& r, LetterLog& log) {
          return review ? ReviewAndRun(r, log).value_or(RunReport{}) : r.Run();
        });
    if (logged.Refused()) {
      ShowMessageAndWait(12, logged.Report.Problem);
      continue;
    }
    // A print file that could not be written was told already.
    if (logged.Report.OutputWritten) ShowSummary(logged.Report, logged.Log.Run);
    if (logged.LogFailed()) ShowMessageAndWait(12, RunNotLoggedMessage(logged.Log));
  }
}

LetterLogSettings SessionLetterLog() {
  LetterLogSettings settings;
  settings.LogName = Session().RootDir + kLetterLogName;
  settings.Root = Session().RootDir;
  settings.UserFile = Session().RootDir + "Nera.ini";
  settings.Language = Session().Language;
  settings.Operator = OperatorAccount();
  return settings;
}

void ReprintFromScreen(int32_t run) {
  const ReprintResult result = ReprintRun(run, SessionResources({}), Session().RootDir);
  ShowMessageAndWait(12, result.Done ? ReprintSummary(run, result.Spooled) : result.Problem);
}

}  // namespace zem
