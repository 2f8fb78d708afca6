/*
 * Sets an installation up for a mailing run through shared global services and state. The
 * constructor points the current services at this object's environment, clock and process runner,
 * resets the program state, loads the session and opens the data files. The destructor resets the
 * record manager and the program state again. Run and PrintFile read the session loaded here, so
 * they belong after a construction whose problem() is empty.
 */
#include "support/sample_installation.h"

#include <tuple>

#include "format/dates.h"
#include "mailing/letter_mailing.h"
#include "mailing/print_file.h"
#include "platform/program_state.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "storage/open_file.h"

namespace zem::testing {

SampleInstallation::SampleInstallation(const std::string& root, const std::string& last_code) {
  const std::string base = root + "/";
  env.Set("VAKROOT", base);
  env.Set("VAKEXE", base + "EXE/");
  env.Set("VAKTMP", base + "TMP/");
  platform::Services& services = platform::Current();
  services.env = &env;
  services.clock = &clock;
  services.processes = &processes;
  ResetProgramState();
  LoadSession();
  letterhead = ReadLetterhead();
  for (auto [id, name, area] : {std::tuple{kTextsFileId, kTextsFileName, &texts_},
                                std::tuple{kPropertiesFileId, kPropertiesFileName, &properties_},
                                std::tuple{kUnitsFileId, kUnitsFileName, &units_},
                                std::tuple{kReceiptsFileId, kReceiptsFileName, &receipts_}}) {
    // The first file that fails to open stops the setup: files opened before it stay open, later
    // ones are not opened, and the parameters' date and codes stay unset.
    if (OpenDataFile(id, Session().RootDir + name, area) != 0) {
      problem_ = std::string("cannot open ") + name;
      return;
    }
  }
  parameters.LetterDate = Session().SessionDate;
  parameters.FirstCode = PackCode("1.0");
  parameters.LastCode = PackCode(last_code);
}

SampleInstallation::~SampleInstallation() {
  ResetRecordManager();
  ResetProgramState();
}

RunReport SampleInstallation::Run() {
  MailingRun run(parameters, SessionResources(letterhead), merge);
  return run.Run();
}

std::string SampleInstallation::PrintFile() const {
  return platform::Files().HostPath(Session().WorkDir + "vakprint.tmp");
}

}  // namespace zem::testing
