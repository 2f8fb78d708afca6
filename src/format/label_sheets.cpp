/*
 * Builds the catalogue of label sheets a run can choose from and checks each sheet's geometry.
 * LoadSheetCatalogue reads template files through ReadSheetTemplates and merges them with the
 * built-in sheets under a name key that ignores case and runs of blanks. It then resolves sheets
 * declared as equivalent to another one. Find and WhyRefused later look names up by that same key.
 * SheetProblem rejects sizes, counts and grids that cannot be printed, LabelAt turns a label
 * number into its corner, and FormatMm, LabelsCommand and SheetListingLine produce the text forms
 * of sheets and commands.
 */
#include "format/label_sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "format/sheet_templates.h"
#include "platform/services.h"

namespace zem {
namespace {

// Makers round their published dimensions to a tenth of a millimetre (and template files to a
// thousandth of a point): a sheet whose numbers overrun its paper or overlap by up to a
// millimetre is taken as it is.
constexpr double kTolerance = 1.0 * kPointsPerMm;
// More labels than this on one sheet is no address-label sheet.
constexpr int kMostLabels = 2000;

// Points per inch, used by LetterSheet; one inch is 72 points.
constexpr double kInch = 72.0;

// Only ASCII A to Z are changed; every other byte, including those of UTF-8 letters, is copied as
// it is, so the result does not depend on the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The name as it is compared: lower case, blanks around it dropped, runs of blanks as one.
std::string NameKey(std::string_view name) {
  std::string key;
  for (char c : Lower(name)) {
    const bool blank = c == ' ' || c == '\t';
    // A blank is skipped while the key is still empty, which drops leading blanks, or when the key
    // already ends in a blank, which collapses a run of blanks into one.
    if (blank && (key.empty() || key.back() == ' ')) continue;
    key += blank ? ' ' : c;
  }
  // At most one trailing blank can remain after the loop, because runs were already collapsed.
  if (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

// A sheet with its sizes in millimetres.
LabelSheetSpec MetricSheet(const char* maker, const char* product, int across, int down,
                           double width, double height, double left, double top, double pitch_x,
                           double pitch_y, double inner_margin) {
  const double mm = kPointsPerMm;
  // The paper is always A4, 210 by 297 mm; every length, including the inner margin, is converted
  // from millimetres to points.
  return LabelSheetSpec{maker,    product,      "A4",         210 * mm,         297 * mm,
                        across,   down,         width * mm,   height * mm,      left * mm,
                        top * mm, pitch_x * mm, pitch_y * mm, inner_margin * mm};
}

// A Letter sheet with its sizes in inches.
LabelSheetSpec LetterSheet(const char* maker, const char* product, int across, int down,
                           double width, double height, double left, double top, double pitch_x,
                           double pitch_y) {
  // The inner margin is a fixed 5 points and is not scaled by kInch, unlike every other length.
  return LabelSheetSpec{maker,
                        product,
                        "Letter",
                        8.5 * kInch,
                        11 * kInch,
                        across,
                        down,
                        width * kInch,
                        height * kInch,
                        left * kInch,
                        top * kInch,
                        pitch_x * kInch,
                        pitch_y * kInch,
                        5};
}

// Whether `count` labels of `size` at `pitch` from `start` stay on `room`, each clear of the
// next; the problem in words otherwise.
std::string RunProblem(const char* direction, int count, double start, double size, double pitch,
                       double room) {
  // The overlap check needs at least two labels; the tolerance lets a pitch fall up to 1 mm short
  // of the label size, as on the edge-to-edge sheets.
  if (count > 1 && pitch + kTolerance < size) {
    return std::string("labels overlap ") + direction + ": a pitch of " + FormatMm(pitch) +
           " mm for labels of " + FormatMm(size) + " mm";
  }
  // The last label starts count - 1 pitches after `start` and ends one label size later. For
  // example, L7160 across gives 7.21 + 2 × 66.04 + 63.5 = 202.79 mm, which fits on 210 mm; down
  // gives 15.15 + 6 × 38.1 + 38.1 = 281.85 mm, which fits on 297 mm.
  const double end = start + (count - 1) * (count > 1 ? pitch : 0) + size;
  if (end > room + kTolerance) {
    return std::to_string(count) + " labels " + direction + " do not fit: the last one ends at " +
           FormatMm(end) + " mm of a paper of " + FormatMm(room) + " mm";
  }
  // An empty string means the run fits.
  return std::string();
}

}  // namespace

std::string SheetName(const LabelSheetSpec& sheet) {
  return sheet.maker + " " + sheet.product;
}

std::string SheetProblem(const LabelSheetSpec& sheet) {
  // The checks run in order and stop at the first problem, so a sheet is reported for one reason
  // only.
  for (double length :
       {sheet.paper_width, sheet.paper_height, sheet.label_width, sheet.label_height, sheet.left,
        sheet.top, sheet.pitch_x, sheet.pitch_y, sheet.inner_margin}) {
    // This check comes first so that the comparisons and arithmetic below only ever see finite
    // lengths of a bounded size.
    if (!std::isfinite(length) || std::fabs(length) > 1e6) return "a length that is no number";
  }
  if (sheet.paper_width <= 0 || sheet.paper_height <= 0) return "a paper size of zero or less";
  if (sheet.across < 1 || sheet.down < 1) return "labels across and down must be 1 or more";
  // Comparing against kMostLabels / down keeps across × down from overflowing `int`. The division
  // is safe because `down` was checked to be at least 1 just above. For example, with 8 down the
  // limit is 250 across.
  if (sheet.across > kMostLabels / sheet.down) {
    return "more than " + std::to_string(kMostLabels) + " labels on a sheet";
  }
  if (sheet.label_width <= 0 || sheet.label_height <= 0) return "a label size of zero or less";
  // A slightly negative offset, down to minus 1 mm, is still accepted.
  if (sheet.left < -kTolerance || sheet.top < -kTolerance) {
    return "the first label begins off the paper";
  }
  if (sheet.inner_margin < 0) return "a negative margin inside the label";
  // The vertical run is checked only when the horizontal one fits.
  std::string problem = RunProblem("across", sheet.across, sheet.left, sheet.label_width,
                                   sheet.pitch_x, sheet.paper_width);
  if (problem.empty()) {
    problem = RunProblem("down", sheet.down, sheet.top, sheet.label_height, sheet.pitch_y,
                         sheet.paper_height);
  }
  return problem;
}

LabelOrigin LabelAt(const LabelSheetSpec& sheet, int position) {
  // Counts below 1 are raised to 1, so the modulo and the division never divide by zero.
  const int across = std::max(sheet.across, 1);
  const int down = std::max(sheet.down, 1);
  // Positions wrap onto further sheets. With 3 across and 7 down, position 22 is column 1, row 7 %
  // 7 = 0: the second label of the top row on the next sheet.
  const int column = position % across;
  const int row = (position / across) % down;
  return LabelOrigin{sheet.left + column * sheet.pitch_x, sheet.top + row * sheet.pitch_y};
}

std::vector<LabelSheetSpec> BuiltInSheets() {
  // The arguments are: across, down, label width and height, left, top, horizontal and vertical
  // pitch, then the inner margin for metric sheets only. These sheets are not passed through
  // SheetProblem here.
  std::vector<LabelSheetSpec> sheets = {
      // Avery's laser address labels; the J series are the same sheets for inkjet printers.
      MetricSheet("Avery", "L7159", 3, 8, 63.5, 33.9, 7.21, 12.9, 66.04, 33.9, 1.5),
      MetricSheet("Avery", "L7160", 3, 7, 63.5, 38.1, 7.21, 15.15, 66.04, 38.1, 1.5),
      MetricSheet("Avery", "L7161", 3, 6, 63.5, 46.6, 7.21, 8.8, 66.04, 46.6, 1.5),
      MetricSheet("Avery", "L7162", 2, 8, 99.1, 33.9, 4.65, 12.9, 101.6, 33.9, 1.5),
      MetricSheet("Avery", "L7163", 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1, 1.5),
      MetricSheet("Avery", "L7165", 2, 4, 99.1, 67.7, 4.65, 13.1, 101.6, 67.7, 1.5),
      MetricSheet("Avery", "L7173", 2, 5, 99.1, 57.0, 4.65, 6.0, 101.6, 57.0, 1.5),
      MetricSheet("Avery", "J8159", 3, 8, 63.5, 33.9, 7.21, 12.9, 66.04, 33.9, 1.5),
      MetricSheet("Avery", "J8160", 3, 7, 63.5, 38.1, 7.21, 15.15, 66.04, 38.1, 1.5),
      MetricSheet("Avery", "J8162", 2, 8, 99.1, 33.9, 4.65, 12.9, 101.6, 33.9, 1.5),
      MetricSheet("Avery", "J8163", 2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1, 1.5),
      // Sheets cut edge to edge across the paper, the labels touching.
      MetricSheet("Apli", "01272", 3, 8, 70, 35, 0, 8.5, 70, 35, 0),
      MetricSheet("Apli", "01273", 3, 8, 70, 37, 0, 0.5, 70, 37, 0),
      MetricSheet("Herma", "4464", 3, 8, 70, 37, 0, 0.5, 70, 37, 0),
      MetricSheet("Zweckform", "3474", 3, 8, 70, 37, 0, 0.5, 70, 37, 0),
      MetricSheet("Zweckform", "3475", 3, 8, 70, 36, 0, 4.5, 70, 36, 0),
      // US Letter sheets.
      LetterSheet("Avery", "5160", 3, 10, 2.625, 1, 0.1875, 0.5, 2.75, 1),
      LetterSheet("Avery", "5161", 2, 10, 4, 1, 0.15625, 0.5, 4.1875, 1),
      LetterSheet("Avery", "5162", 2, 7, 4, 4.0 / 3, 0.15625, 5.0 / 6, 4.1875, 4.0 / 3),
      LetterSheet("Avery", "5163", 2, 5, 4, 2, 0.15625, 0.5, 4.1875, 2),
      LetterSheet("Avery", "5167", 4, 20, 1.75, 0.5, 0.28125, 0.5, 2.0625, 0.5),
  };
  return sheets;
}

// The search is a linear scan comparing name keys. In a catalogue from LoadSheetCatalogue, keys
// are unique, so at most one sheet can match.
const LabelSheetSpec* SheetCatalogue::Find(std::string_view name) const {
  const std::string key = NameKey(name);
  for (const LabelSheetSpec& sheet : sheets) {
    if (NameKey(SheetName(sheet)) == key) return &sheet;
  }
  return nullptr;
}

std::string SheetCatalogue::WhyRefused(std::string_view name) const {
  const std::string key = NameKey(name);
  // Refused lines are searched before unsupported ones, so a name found in both reports its
  // refusal.
  std::vector<std::string> all = refused;
  all.insert(all.end(), unsupported.begin(), unsupported.end());
  for (const std::string& line : all) {
    // "file: Maker product: why"; the name is the part between the first two ": ".
    const size_t from = line.find(": ");
    const size_t to = from == std::string::npos ? from : line.find(": ", from + 2);
    if (to != std::string::npos && NameKey(line.substr(from + 2, to - from - 2)) == key) {
      return line;
    }
  }
  return std::string();
}

SheetSources DefaultSheetSources() {
  SheetSources sources;
  // $HOME/.config is used only when XDG_CONFIG_HOME is empty or unset. When both are empty,
  // user_dir stays empty and read_dir skips it.
  std::string config = platform::Env().Get("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::string home = platform::Env().Get("HOME");
    if (!home.empty()) config = home + "/.config";
  }
  if (!config.empty()) sources.user_dir = config + "/libglabels/templates";
  sources.installed_dirs = {"/usr/share/glabels-3.0/templates",
                            "/usr/share/libglabels-3.0/templates"};
  return sources;
}

SheetCatalogue LoadSheetCatalogue(const SheetSources& sources) {
  SheetCatalogue catalogue;
  // By name key, the first definition met wins: the user's folder, then the built-in set,
  // then the installed folders.
  std::map<std::string, LabelSheetSpec> found;
  std::vector<std::pair<std::string, SheetTemplates::Equivalent>> equivalents;
  std::set<std::string> left_out;  // names of the sheets of a kind not printed on
  // std::map::emplace does not replace an existing key, so the first sheet added under a name is
  // the one kept. That is why the order of the read_dir and add calls below sets precedence.
  auto add = [&](const LabelSheetSpec& sheet) { found.emplace(NameKey(SheetName(sheet)), sheet); };
  auto read_dir = [&](const std::string& dir) {
    if (dir.empty()) return;
    for (const std::string& name : platform::Files().ListDirectory(dir)) {
      // The ".xml" suffix is matched in any case.
      if (name.size() < 4 || Lower(name.substr(name.size() - 4)) != ".xml") continue;
      const std::string path = dir + "/" + name;
      std::string bytes;
      if (!platform::Files().ReadFile(path, &bytes)) {
        catalogue.refused.push_back(path + ": cannot be read");
        continue;
      }
      // A file whose root is not a template list comes back with no error and no sheets, so it is
      // passed over without a word.
      SheetTemplates templates = ReadSheetTemplates(bytes);
      if (!templates.error.empty()) {
        catalogue.refused.push_back(path + ": " + templates.error);
        continue;
      }
      for (const std::string& why : templates.refused)
        catalogue.refused.push_back(path + ": " + why);
      for (const std::string& why : templates.unsupported) {
        catalogue.unsupported.push_back(path + ": " + why);
        // The unsupported message begins with the sheet's name before ": ". Its key is remembered
        // so that an equivalent of that sheet can be reported as unsupported rather than as a
        // fault.
        left_out.insert(NameKey(why.substr(0, why.find(": "))));
      }
      for (const LabelSheetSpec& sheet : templates.sheets) add(sheet);
      for (const auto& equivalent : templates.equivalents)
        equivalents.emplace_back(path, equivalent);
    }
  };
  read_dir(sources.user_dir);
  for (const LabelSheetSpec& sheet : BuiltInSheets()) add(sheet);
  for (const std::string& dir : sources.installed_dirs) read_dir(dir);
  // A product sold as another one of its maker takes that one's geometry under its own code.
  for (const auto& [path, equivalent] : equivalents) {
    const std::string same_key = NameKey(equivalent.maker + " " + equivalent.same_as);
    const auto same = found.find(same_key);
    const std::string name = equivalent.maker + " " + equivalent.product;
    if (same == found.end() && left_out.count(same_key)) {
      catalogue.unsupported.push_back(path + ": " + name + ": the same as " + equivalent.same_as);
      continue;
    }
    if (same == found.end()) {
      catalogue.refused.push_back(path + ": " + name + ": the same as " + equivalent.same_as +
                                  ", a sheet this catalogue does not hold");
      continue;
    }
    // A copy of the target's geometry is taken, and only the product code is changed.
    LabelSheetSpec sheet = same->second;
    sheet.product = equivalent.product;
    add(sheet);
  }
  // Map order is by name key, which gives the list sorted by maker and product code with case
  // ignored.
  for (auto& [key, sheet] : found) catalogue.sheets.push_back(std::move(sheet));
  return catalogue;
}

std::string FormatMm(double points) {
  char text[64];
  // The value is rounded to hundredths of a millimetre. For example, 180 points is 63.5 mm,
  // printed as "63.50" and trimmed to "63.5".
  double mm = std::round(points / kPointsPerMm * 100) / 100;
  if (mm == 0) mm = 0;  // no "-0"
  std::snprintf(text, sizeof text, "%.2f", mm);
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string LabelsCommand(long characters, long lines, int across, int down,
                          std::string_view sheet) {
  // For example, LabelsCommand(35, 8, 3, 7, "Avery L7160") gives "ETIQUETES 35 8 3x7 Avery L7160".
  return std::string(kLabelsCommand) + " " + std::to_string(characters) + " " +
         std::to_string(lines) + " " + std::to_string(across) + "x" + std::to_string(down) + " " +
         std::string(sheet);
}

std::string SheetListingLine(const LabelSheetSpec& sheet) {
  // For L7160 this gives "Avery L7160\tA4\t3x7\t63.5x38.1\t7.21\t15.15\t66.04\t38.1".
  return SheetName(sheet) + "\t" + sheet.paper + "\t" + std::to_string(sheet.across) + "x" +
         std::to_string(sheet.down) + "\t" + FormatMm(sheet.label_width) + "x" +
         FormatMm(sheet.label_height) + "\t" + FormatMm(sheet.left) + "\t" + FormatMm(sheet.top) +
         "\t" + FormatMm(sheet.pitch_x) + "\t" + FormatMm(sheet.pitch_y);
}

}  // namespace zem
