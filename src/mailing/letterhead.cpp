// The administrator's letterhead lines MEM1 to MEM8.
#include "format/config_file.h"
#include "mailing/letter_mailing.h"
#include "startup/session.h"

namespace zem {

std::array<std::string, 8> ReadLetterhead() {
  std::array<std::string, 8> lines;
  const std::string file = Session().RootDir + "Nera.ini";
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i] = ReadConfigValue(file, "Administrador", "MEM" + std::to_string(i + 1));
  }
  return lines;
}

}  // namespace zem
