/*
 * Answers whether a letter template, followed through its include lines, mentions any of a set of
 * field names. Each line's field codes are compared with the names without regard to ASCII case,
 * and each include is searched in turn. All levels share one set of resolved paths already
 * visited, so a circle of includes comes to an end.
 */
#include "mailing/template_names.h"

#include <algorithm>
#include <set>
#include <string>

#include "mailing/field_codes.h"
#include "mailing/template_merge.h"
#include "platform/services.h"

namespace zem {
namespace {

// Equal lengths are required, so "NAME" does not match "NAMES". Only a to z are folded, and bytes
// above 127 compare as they are.
bool SameName(std::string_view code, std::string_view name) {
  return std::equal(code.begin(), code.end(), name.begin(), name.end(), [](char a, char b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    return upper(a) == upper(b);
  });
}

bool LineNamesAny(std::string_view line, std::span<const std::string_view> names) {
  for (size_t marker = FindFieldMarker(line, 0); marker != std::string_view::npos;
       marker = FindFieldMarker(line, marker + 1)) {
    // The code runs from just after the marker to the first byte IsFieldNameChar rejects. In
    // "@OWNER, " it is "OWNER".
    size_t end = marker + 1;
    while (end < line.size() && IsFieldNameChar(line[end])) ++end;
    const std::string_view code = line.substr(marker + 1, end - marker - 1);
    for (std::string_view name : names) {
      if (SameName(code, name)) return true;
    }
  }
  return false;
}

// `seen` holds the templates already looked at (a template that includes itself is the
// merge's problem, not a reason to look for ever).
bool NamesAny(std::string_view name, std::span<const std::string_view> names, int depth,
              std::set<std::string>& seen) {
  // A template nested too deep counts as not naming them; the merge refuses such nesting with its
  // own message.
  if (depth > kMaxTemplateDepth) return false;
  const std::string path = TemplatePath(name);
  // Keyed by host path, so two spellings of one file are read once. A template met again adds
  // nothing and answers false here, since its first visit's search stands.
  if (!seen.insert(platform::Files().HostPath(path)).second) return false;
  std::string bytes;
  if (!platform::Files().ReadFile(path, &bytes)) return true;
  platform::TextReader reader(std::move(bytes));
  std::string line;
  while (!reader.AtEnd()) {
    reader.ReadLine(&line);
    if (LineNamesAny(line, names)) return true;
    const bool include = line.size() >= 2 && (line[0] == '@' || line[0] == '#') && line[1] == '+';
    if (include && NamesAny(IncludedName(line), names, depth + 1, seen)) return true;
  }
  return false;
}

}  // namespace

bool TemplateNamesAny(std::string_view name, std::span<const std::string_view> names) {
  std::set<std::string> seen;
  return NamesAny(name, names, 1, seen);
}

}  // namespace zem
