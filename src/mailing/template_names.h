#pragma once

#include <span>
#include <string_view>

namespace zem {

// Whether the template `name`, or a template it includes, has a field code ("@NAME" or
// "#NAME") for one of `names` (compared without regard to case). A template that cannot be
// read counts as naming them: the caller then provides the values, as it would for a template
// that uses them.
bool TemplateNamesAny(std::string_view name, std::span<const std::string_view> names);

}  // namespace zem
