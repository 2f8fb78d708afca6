/*
 * Checks the three dunning keys of an unattended run's parameter file and writes the valid ones
 * into the parameters, stopping at the first bad value.
 */
#include "mailing/dunning_keys.h"

#include "format/text_utils.h"

namespace zem {
namespace {

// A whole number from `lowest` to `highest` written with digits only.
bool ReadNumber(const std::string& text, int lowest, int highest, int16_t* value) {
  // At most three digits are allowed, so no sign or blanks are accepted and stoi cannot overflow.
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int number = std::stoi(text);
  // *value is left untouched when the number is out of range.
  if (number < lowest || number > highest) return false;
  *value = static_cast<int16_t>(number);
  return true;
}

}  // namespace

bool ReadDunningKeys(const std::function<std::string(const std::string& key)>& value_of,
                     MailingParameters& parameters, std::string* problem) {
  const std::string age = TrimBlanks(value_of("DiesMinims"));
  const std::string by_level = TrimBlanks(value_of("PerNivell"));
  const std::string level = TrimBlanks(value_of("NivellMinim"));
  // Keys are checked in this order, so a bad later key leaves the earlier values already written
  // into `parameters`.
  if (!age.empty() && !ReadNumber(age, 0, 999, &parameters.MinimumAge)) {
    *problem = "DiesMinims=" + age;
    return false;
  }
  if (!by_level.empty()) {
    if (by_level != "S" && by_level != "N") {
      *problem = "PerNivell=" + by_level;
      return false;
    }
    parameters.TemplateByLevel = by_level == "S";
  }
  if (!level.empty() && !ReadNumber(level, 1, 99, &parameters.MinimumLevel)) {
    *problem = "NivellMinim=" + level;
    return false;
  }
  return true;
}

}  // namespace zem
