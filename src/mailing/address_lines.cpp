#include "mailing/address_lines.h"

#include "format/text_utils.h"

namespace zem {

void BuildAddressLines(const PropertyRecord& property, const UnitRecord& unit,
                       std::array<std::string, 5>& lines) {
  for (std::string& line : lines) line.clear();
  // "V", the last three digits of the property number and of the unit number (the code's
  // packed bytes hold two digits each).
  lines[0] += 'V';
  const std::string_view code = unit.Code();
  for (size_t i = 0; i < 4; ++i) {
    const int value = (static_cast<unsigned char>(code[i]) & 127) % 100;
    if (i % 2 == 1) lines[0] += static_cast<char>('0' + value / 10);
    lines[0] += static_cast<char>('0' + value % 10);
  }
  AppendNameOrder(lines[1], unit.OwnerName());
  AppendNameOrder(lines[2], property.Street());
  lines[2] += ' ';
  lines[2].append(unit.Designation());
  lines[3].append(property.Line2());
  lines[4].append(property.Line3());
  // Letters go to each owner's own address. The own street line stands alone: the unit's
  // designation names the flat in the property, not one at the owner's address. An owner
  // without a street line of their own keeps the property's, with the designation, so that
  // the address never loses its street.
  if (property.MailsToOwners()) {
    const std::string_view own_street = unit.OwnStreet();
    if (!IsAllChar(own_street, 32)) {
      lines[2].clear();
      AppendNameOrder(lines[2], own_street);
    }
    const std::string_view own_line2 = unit.OwnLine2();
    if (!IsAllChar(own_line2, 32)) {
      lines[3].assign(own_line2);
      lines[4].assign(unit.OwnLine3());
    }
  }
}

}  // namespace zem
