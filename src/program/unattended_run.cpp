#include "program/unattended_run.h"

#include <algorithm>
#include <array>
#include <ostream>

#include "format/dates.h"
#include "format/run_file.h"
#include "format/text_utils.h"
#include "forms/form_engine.h"
#include "forms/form_loader.h"
#include "forms/form_tables.h"
#include "mailing/dunning_keys.h"
#include "mailing/label_sheet_choice.h"
#include "mailing/letter_mailing.h"
#include "mailing/logged_run.h"
#include "mailing/mailing_run.h"
#include "mailing/parameter_check.h"
#include "mailing/run_summary.h"
#include "mailing/template_merge.h"
#include "platform/cp850.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "program/main_sequence.h"
#include "startup/catalogue.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "storage/lock_wait.h"
#include "storage/suite_files.h"

namespace zem {
namespace {

// The parameter file's keys, in the order of the parameter screen's fields 1 to 15, then the
// keys of the fields a newer form adds after them (a form without such a field keeps its
// default, and the key is then ignored).
constexpr std::array<const char*, 16> kKeys = {
    "Data",           "Model",   "DesDeFinca",      "DesDeUnitat",    "FinsAFinca",
    "FinsAUnitat",    "Estat",   "MinimRebuts",     "MaximRebuts",    "MinimImport",
    "MaximImport",    "Sortida", "AmpladaEtiqueta", "LiniesEtiqueta", "EtiquetesPerPagina",
    "PrimeraEtiqueta"};

// How long the run waits for a data file or a record another process holds locked, in
// seconds, when the parameter file does not say (EsperaBloqueig).
constexpr int64_t kDefaultLockWaitSeconds = 60;

std::string Utf8(const std::string& text) {
  return platform::Cp850ToUtf8(text);
}

// The report as JSON: the run number the letter log keeps it under (0: not logged), the units,
// the totals and what the spooler said.
void WriteJson(const RunReport& report, int32_t logged_run, std::ostream& out) {
  const auto quoted = [](const std::string& text) {
    std::string q = "\"";
    for (char c : Utf8(text)) {
      if (c == '"' || c == '\\') q += '\\';
      if (static_cast<unsigned char>(c) < 32) continue;
      q += c;
    }
    return q + "\"";
  };
  out << "{\"kind\":\"" << (report.Kind == OutputKind::kLetter ? "letters" : "labels")
      << "\",\"run\":" << logged_run << ",\"units\":[";
  for (size_t i = 0; i < report.Units.size(); ++i) {
    const UnitReport& u = report.Units[i];
    const std::string digits = UnpackDigits(u.Code);
    out << (i ? "," : "") << "{\"code\":\"" << digits.substr(0, 4) << "." << digits.substr(4)
        << "\",\"owner\":" << quoted(u.OwnerName) << ",\"receipts\":" << u.ReceiptCount
        << ",\"total\":" << static_cast<long long>(u.ReceiptTotal)
        << ",\"first_page\":" << u.FirstPage << "}";
  }
  out << "],\"receipts\":" << report.Receipts
      << ",\"total\":" << static_cast<long long>(report.Total) << ",\"pages\":" << report.Pages
      << ",\"print_file\":" << quoted(report.PrintFile)
      << ",\"output_written\":" << (report.OutputWritten ? "true" : "false")
      << ",\"problem\":" << quoted(report.Problem)
      << ",\"spooler\":{\"ran\":" << (report.SpoolerRan ? "true" : "false")
      << ",\"exit_code\":" << report.SpoolerExit << ",\"outcome\":" << quoted(report.SpoolerOutcome)
      << ",\"where\":" << quoted(report.SpoolerWhere)
      << ",\"result\":" << quoted(report.SpoolerResult) << "}}\n";
}

// The parameter screen's refusals, as its completion check makes them.
std::string ParameterProblem(const MailingParameters& p) {
  std::string keys;
  const auto refuse = [&keys](const char* key) {
    keys += (keys.empty() ? "" : ", ") + std::string(key);
  };
  if (p.Letters() && IsAllChar(p.TemplateName, ' ')) refuse("Model");
  if (p.FirstCode > p.LastCode) refuse("DesDeFinca/DesDeUnitat > FinsAFinca/FinsAUnitat");
  if (p.MinCount > p.MaxCount) refuse("MinimRebuts > MaximRebuts");
  if (p.MinTotal > p.MaxTotal) refuse("MinimImport > MaximImport");
  if (!keys.empty()) return Translate("PAR\xb7METRES NO ACCEPTATS: ") + keys;
  if (p.LabelsPerPage % p.LabelsAcross != 0) {
    return Translate("LES ETIQUETES PER P\xb7GINA HAN DE SER DIVISIBLES PER ") +
           std::to_string(p.LabelsAcross);
  }
  return LabelParameterProblem(p);
}

}  // namespace

int RunUnattended(const std::string& parameter_file, bool json, std::ostream& out,
                  std::ostream& err) {
  const auto fail = [&err](const std::string& text, int code) {
    err << "zembralo: " << Utf8(text) << "\n";
    return code;
  };
  std::string bytes;
  if (!platform::Files().ReadFile(parameter_file, &bytes)) {
    return fail(parameter_file + ": cannot read the parameter file", 2);
  }
  ResetProgramState();
  LoadSession();
  if (!Session().RootDir.empty()) platform::Files().ChangeDir(Session().RootDir);
  Form().TranslateText = Translate;
  if (LoadScreenForm(ScreenFormPath()).outcome != FormLoadResult::Outcome::kLoaded) {
    return fail(Translate("NO ES POT LLEGIR EL FORMULARI DE PANTALLA") + " " +
                    platform::Files().HostPath(ScreenFormPath()),
                1);
  }
  // The data files must be there: opening one that is not would wait for the operator.
  for (const char* name :
       {kTextsFileName, kPropertiesFileName, kUnitsFileName, kReceiptsFileName}) {
    const std::string path = Session().RootDir + name + ".dat";
    if (!platform::Files().Exists(path)) {
      return fail(platform::Files().HostPath(path) + ": no such data file", 1);
    }
  }
  const RunFile run_file(bytes);
  int64_t lock_wait_seconds = kDefaultLockWaitSeconds;
  const std::string lock_wait_text = run_file.Value("EsperaBloqueig");
  if (!lock_wait_text.empty() && !ParseLockWaitSeconds(lock_wait_text, &lock_wait_seconds)) {
    return fail(Translate("PAR\xb7METRES NO ACCEPTATS: ") + "EsperaBloqueig=" + lock_wait_text, 2);
  }
  // Nobody is there to wait for a file another process holds: the wait has an end.
  std::string open_problem;
  if (!OpenDataFilesWithin(LockWaitOfSeconds(lock_wait_seconds), &open_problem)) {
    return fail(open_problem, 1);
  }
  const std::array<std::string, 15> defaults = ParameterDefaults();
  for (int16_t field = 1; field <= 15; ++field) SetFieldValue(1, field, defaults[field - 1]);
  const int16_t fields =
      static_cast<int16_t>(std::min(kKeys.size(), Form().Screens[0].Fields.size()));
  for (int16_t field = 1; field <= fields; ++field) {
    const std::string value = run_file.Value(kKeys[field - 1]);
    // As the field editor hands it over: padded to the field's length.
    std::string typed = value;
    typed.resize(
        std::max(typed.size(), static_cast<size_t>(Form().Screens[0].Fields[field - 1].Length)),
        ' ');
    int16_t key = 0;
    if (!value.empty() && StoreField(1, typed, field, key) != 0) {
      CloseAllFiles();
      return fail(Translate("PAR\xb7METRES NO ACCEPTATS: ") + kKeys[field - 1] + "=" + value, 2);
    }
  }
  MailingParameters parameters = ParametersFromScreen();
  // The installation's label sheet, as for a run from the screen.
  ApplyLabelSheet(ChooseLabelSheet(Session().RootDir + "Nera.ini", DefaultSheetSources()),
                  parameters);
  std::string problem = ParameterProblem(parameters);
  // The letter log's keys: DiesMinims, PerNivell, NivellMinim, read as the other keys are
  // (lines may end in LF alone).
  std::string key_problem;
  const auto value_of = [&run_file](const std::string& key) { return run_file.Value(key); };
  if (problem.empty() && !ReadDunningKeys(value_of, parameters, &key_problem)) {
    problem = Translate("PAR\xb7METRES NO ACCEPTATS: ") + key_problem;
  }
  if (!problem.empty()) {
    CloseAllFiles();
    return fail(problem, 2);
  }
  MergeEngine merge;
  merge.Reporter = [&err](const std::string& text) { err << "zembralo: " << Utf8(text) << "\n"; };
  MailingResources resources = SessionResources(ReadLetterhead());
  resources.Tell = merge.Reporter;
  MailingRun run(parameters, resources, merge);
  const LoggedRun logged =
      RunWithLetterLog(run, SessionLetterLog(), [](MailingRun& r, LetterLog&) { return r.Run(); });
  const RunReport& report = logged.Report;
  if (logged.Refused()) err << "zembralo: " << Utf8(report.Problem) << "\n";
  if (logged.LogFailed() && !logged.Refused()) {
    err << "zembralo: " << Utf8(RunNotLoggedMessage(logged.Log)) << "\n";
  }
  CloseAllFiles();
  ResetRecordManager();
  if (json) {
    WriteJson(report, logged.Log.Run, out);
  } else {
    out << Utf8(RunSummary(report, logged.Log.Run)) << "\n";
  }
  return report.Succeeded() && !logged.LogFailed() ? 0 : 1;
}

}  // namespace zem
