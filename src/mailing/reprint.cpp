/*
 * Copies a logged run's archived print file back over the work directory's print file and hands it
 * to the spooler. The result holds either success or an operator message.
 */
#include "mailing/reprint.h"

#include "mailing/print_file.h"
#include "mailing/run_archive.h"
#include "mailing/run_summary.h"
#include "mailing/spooler_call.h"
#include "platform/services.h"
#include "startup/catalogue.h"

namespace zem {

ReprintResult ReprintRun(int32_t run, const MailingResources& resources, const std::string& root) {
  ReprintResult result;
  std::string error;
  platform::FileSystem& files = platform::Files();
  // Checked first so that an unknown run number gets its own message rather than a copy error.
  if (!files.Exists(RunArchivePath(root, run))) {
    result.Problem =
        Translate("NO HI HA CAP TRAMESA DESADA AMB EL N\xe9MERO ") + std::to_string(run);
    return result;
  }
  if (!RestoreRunOutput(files, root, run, PrintFilePath(), &error)) {
    result.Problem = Translate("NO ES POT CREAR EL FITXER D'IMPRESSI\xe0 ") + error;
    return result;
  }
  HandToSpooler(resources, result.Spooled);
  // When the exit is nonzero, Problem carries SpoolerDestination's failure text with the spooler's
  // reason.
  result.Done = result.Spooled.SpoolerExit == 0;
  if (!result.Done) result.Problem = SpoolerDestination(result.Spooled);
  return result;
}

}  // namespace zem
