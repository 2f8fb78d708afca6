#pragma once

#include <array>
#include <string>

#include "storage/suite_records.h"

namespace zem {

// The five address lines DES0 to DES4 of a unit from its property and unit records, written
// into `lines` (their room is reused from unit to unit): the unit reference, the owner, the
// street line with the unit's designation and two more address lines, the owner's own address
// when the property mails to owners.
void BuildAddressLines(const PropertyRecord& property, const UnitRecord& unit,
                       std::array<std::string, 5>& lines);

}  // namespace zem
