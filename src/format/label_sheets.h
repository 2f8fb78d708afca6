#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zem {

// A sheet of address labels as sold: rectangular labels in a grid of `across` × `down` on a
// sheet of paper. Lengths are PostScript points (1/72 inch), measured from the paper's top
// left corner; the labels are numbered across first, from the top left one.
struct LabelSheetSpec {
  std::string maker;    // "Avery"
  std::string product;  // "L7163"
  std::string paper;    // "A4", "Letter", or the size ("100x150mm") of an unnamed paper
  double paper_width = 0;
  double paper_height = 0;
  int across = 0;
  int down = 0;
  double label_width = 0;
  double label_height = 0;
  double left = 0;  // of the first label
  double top = 0;
  double pitch_x = 0;  // from one label's left edge to the next one's
  double pitch_y = 0;
  double inner_margin = 0;  // what the maker keeps free inside the label's edge
};

constexpr double kPointsPerMm = 72.0 / 25.4;

// "Avery L7163": the maker and the product code, as the installation names a sheet.
std::string SheetName(const LabelSheetSpec& sheet);

// Why a sheet cannot be printed on (sizes of zero or less, labels that overlap or do not fit
// on the paper), in words; empty when it can.
std::string SheetProblem(const LabelSheetSpec& sheet);

// The label at `position` (0 for the first, across first) as its top left corner.
struct LabelOrigin {
  double x = 0;
  double y = 0;
};
LabelOrigin LabelAt(const LabelSheetSpec& sheet, int position);

// The common A4 (and Letter) address-label sheets, with the dimensions their makers publish,
// so that labels print without any template files installed.
std::vector<LabelSheetSpec> BuiltInSheets();

// The sheets a run can choose from.
struct SheetCatalogue {
  std::vector<LabelSheetSpec> sheets;  // sorted by maker and product code, case ignored
  std::vector<std::string> refused;    // "file: Maker product: why" for a sheet at fault
  // "file: Maker product: why" for a sheet of a kind labels are not printed on (round labels,
  // several grids on one sheet): no fault, only left out.
  std::vector<std::string> unsupported;
  // The sheet of that name ("apli 01273" finds "APLI 01273": case and runs of blanks do not
  // matter), or null.
  const LabelSheetSpec* Find(std::string_view name) const;
  // Why the sheet of that name was refused, or empty when none was.
  std::string WhyRefused(std::string_view name) const;
};

// Where template files are looked for: the user's own folder first (its sheets take the place
// of built-in and installed ones of the same name), then the built-in set, then the installed
// folders.
struct SheetSources {
  std::string user_dir;
  std::vector<std::string> installed_dirs;
};

// $XDG_CONFIG_HOME (else $HOME/.config) + "/libglabels/templates", and the folders the gLabels
// data package installs its templates in.
SheetSources DefaultSheetSources();

// Reads every "*.xml" template file of the sources' folders (files of other kinds are passed
// over) and adds the built-in set.
SheetCatalogue LoadSheetCatalogue(const SheetSources& sources);

// Lengths as the sheet listing shows them: millimetres with at most two decimals, no trailing
// zeros ("63.5", "7.21", "0").
std::string FormatMm(double points);

// The print-file command (the text after "*") by which a labels print file names its sheet:
// "ETIQUETES <characters> <lines> <across>x<down> <sheet>". Each label is a cell of the page's
// grid, <characters> columns wide and <lines> lines high, <across> cells side by side and
// <down> rows of them to a page.
constexpr std::string_view kLabelsCommand = "ETIQUETES";
std::string LabelsCommand(long characters, long lines, int across, int down,
                          std::string_view sheet);

// One line of the sheet listing: name, paper, "3x7", "63.5x38.1", left, top, horizontal and
// vertical pitch, separated by tabs.
std::string SheetListingLine(const LabelSheetSpec& sheet);

}  // namespace zem
