#include "mailing/spooler_call.h"

#include <algorithm>
#include <string_view>

#include "platform/cp850.h"
#include "platform/services.h"

namespace zem {

void HandToSpooler(const MailingResources& resources, RunReport& report) {
  if (resources.Spooler.empty()) return;
  const std::string& result_file = resources.SpoolerResultFile;
  if (!result_file.empty() && platform::Files().Exists(result_file)) {
    platform::Files().Remove(result_file);  // an earlier run's result is not this one's
  }
  report.SpoolerRan = true;
  report.SpoolerExit = platform::RunAndWait(resources.Spooler, resources.SpoolerArguments);
  std::string text;
  if (result_file.empty() || !platform::Files().ReadFile(result_file, &text)) return;
  // Exit code, outcome, where, and the one-line result, one a line (UTF-8).
  std::string lines[4];
  size_t at = 0;
  for (std::string& line : lines) {
    const size_t end = std::min(text.find('\n', at), text.size());
    line = platform::Utf8ToCp850(
        std::string_view(text).substr(std::min(at, end), end - std::min(at, end)));
    at = end + 1;
  }
  report.SpoolerOutcome = lines[1];
  report.SpoolerWhere = lines[2];
  report.SpoolerResult = lines[3];
}

}  // namespace zem
