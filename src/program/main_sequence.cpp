/*
 * Holds the program-wide state, the start-up steps shared by the interactive program and the runs
 * without a terminal, and the two entry points. RunProgram resets state, loads the session,
 * changes to the root directory and loads the screen form, stopping with code 255 when the form is
 * unusable. It then fills in the parameter defaults, opens the data files and hands control to the
 * mailing until it returns. ReprintProgram checks its run number and repeats the session steps
 * without a screen. ProgramState lives in a single static and is reset by assigning a fresh value.
 */
#include "program/main_sequence.h"

#include "format/dates.h"
#include "forms/calculator_calendar_hooks.h"
#include "forms/form_loader.h"
#include "forms/form_tables.h"
#include "mailing/letter_mailing.h"
#include "mailing/parameter_check.h"
#include "mailing/reprint.h"
#include "mailing/run_summary.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "screen/keyboard.h"
#include "screen/message.h"
#include "startup/catalogue.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "storage/open_file.h"
#include "storage/suite_files.h"

namespace zem {

ProgramState& Program() {
  // A function-local static, built on first use, so the record buffers keep their addresses for
  // the whole run.
  static ProgramState state;
  return state;
}

void ResetProgram() {
  // Registered below as a state reset; assigning a fresh value clears every buffer and the fatal
  // message at once.
  Program() = ProgramState{};
}

std::string ScreenFormPath() {
  // The root is concatenated as it is, so it must already end in a separator.
  return Session().RootDir + "FORMS\\" + kProgramId + ".QFM";
}

std::array<std::string, 15> ParameterDefaults() {
  // The array's order is the field order: element 0 is field 1, the session date.
  return {DateFieldText(Session().SessionDate),
          "",
          "1",
          "0",
          "999",
          "999",
          "T",
          "1",
          "99",
          "1",
          "2000000000",
          "C",
          "45",
          "9",
          "16"};
}

namespace {

// Why the screen form cannot be used, for the operator.
std::string FormProblemMessage(const FormLoadResult& load) {
  // Only a missing form and a malformed form are told apart; the line number and problem are added
  // only for a malformed one.
  std::string text = load.outcome == FormLoadResult::Outcome::kMissing
                         ? Translate("NO ES POT LLEGIR EL FORMULARI DE PANTALLA")
                         : Translate("EL FORMULARI DE PANTALLA NO \x90S V\xb7LID");
  // The host path is shown, so the operator can find the file.
  text += " " + platform::Files().HostPath(ScreenFormPath());
  if (load.outcome == FormLoadResult::Outcome::kMalformed) {
    text += " (" + Translate("L\xd6NIA") + " " + std::to_string(load.line) + ": " +
            Translate(load.problem) + ")";
  }
  return text;
}

}  // namespace

ZEM_REGISTER_STATE_RESET(ResetProgram);

void OpenDataFiles() {
  ProgramState& p = Program();
  const std::string& root = Session().RootDir;
  // Each file is bound to its own ProgramState buffer.
  OpenDataFile(kTextsFileId, root + kTextsFileName, &p.Texts);
  OpenDataFile(kPropertiesFileId, root + kPropertiesFileName, &p.Properties);
  OpenDataFile(kUnitsFileId, root + kUnitsFileName, &p.Units);
  OpenDataFile(kReceiptsFileId, root + kReceiptsFileName, &p.Receipts);
}

bool OpenDataFilesWithin(const LockWait& wait, std::string* problem) {
  ProgramState& p = Program();
  const std::string& root = Session().RootDir;
  // Each id is paired with its file name and record buffer, so one loop opens the four files in
  // the same order as OpenDataFiles.
  const std::pair<int16_t, std::pair<const char*, std::string*>> files[] = {
      {kTextsFileId, {kTextsFileName, &p.Texts}},
      {kPropertiesFileId, {kPropertiesFileName, &p.Properties}},
      {kUnitsFileId, {kUnitsFileName, &p.Units}},
      {kReceiptsFileId, {kReceiptsFileName, &p.Receipts}}};
  for (const auto& [id, file] : files) {
    OpenProblem open_problem;
    const int16_t status =
        OpenDataFileWithin(id, root + file.first, file.second, wait, &open_problem);
    if (status != kStatusOk) {
      *problem = open_problem.Message.empty() ? UnreachableFileMessage(root + file.first, status)
                                              : open_problem.Message;
      // Closes the files already opened, so a failure leaves nothing open.
      CloseAllFiles();
      return false;
    }
  }
  return true;
}

int ReprintProgram(const std::string& run_text, std::string* summary, std::string* problem) {
  // At most eight digits, so stoi can neither overflow nor throw. "12a" and "0" both end as run 0
  // and return 2.
  const bool digits = !run_text.empty() && run_text.size() <= 8 &&
                      run_text.find_first_not_of("0123456789") == std::string::npos;
  const int32_t run = digits ? std::stoi(run_text) : 0;
  if (run <= 0) {
    *problem = "not a run number: " + run_text;
    return 2;
  }
  // The same start-up as RunProgram, without the screen form or the data files.
  ResetProgramState();
  LoadSession();
  if (!Session().RootDir.empty()) platform::Files().ChangeDir(Session().RootDir);
  const ReprintResult result = ReprintRun(run, SessionResources({}), Session().RootDir);
  *problem = result.Problem;
  if (result.Done) *summary = ReprintSummary(run, result.Spooled);
  // 0 only when the reprint was done; any other failure gives 1.
  return result.Done ? 0 : 1;
}

int RunProgram() {
  ResetProgramState();
  platform::Screen().SetCursorShape(platform::CursorShape::kHidden);
  InstallPopups();
  LoadSession();
  if (!Session().RootDir.empty()) platform::Files().ChangeDir(Session().RootDir);

  Form().TranslateText = Translate;
  const FormLoadResult load = LoadScreenForm(ScreenFormPath());
  if (load.outcome != FormLoadResult::Outcome::kLoaded) {
    Program().FatalMessage = FormProblemMessage(load);
    // The message is also kept in FatalMessage, so it can be shown again on standard error once
    // the terminal is given back.
    ShowMessageAndWait(12, Program().FatalMessage);
    return 255;
  }
  const std::string catalogue_problem = CatalogueProblem();
  // A catalogue problem is shown but does not stop the run.
  if (!catalogue_problem.empty()) ShowMessageAndWait(12, catalogue_problem);

  const std::array<std::string, 15> defaults = ParameterDefaults();
  // Fields count from 1 and the array from 0.
  for (int16_t field = 1; field <= 15; ++field) SetFieldValue(1, field, defaults[field - 1]);
  // The first label of a labels run, on a form that has the field.
  SetFieldValue(1, 16, "1");
  // The receipts' minimum age, templates by level and the minimum level, on forms that have them.
  SetFieldValue(1, 17, "0");
  SetFieldValue(1, 18, "N");
  SetFieldValue(1, 19, "1");
  // No review before printing, on a form that has the field.
  SetFieldValue(1, 20, "N");

  OpenDataFiles();
  InstallParameterScreen();
  // Control stays in the mailing until the operator leaves the parameter screen; only then are the
  // files closed and the record manager reset.
  RunLetterMailing([] { return RunParameterScreen(ReprintFromScreen); });
  CloseAllFiles();
  ResetRecordManager();
  return 0;
}

}  // namespace zem
