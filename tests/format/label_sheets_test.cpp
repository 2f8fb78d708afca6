// The catalogue of label sheets: lengths and templates read from gLabels template files, the
// checks that refuse a sheet labels cannot be printed on, and the lookup by name.
#include "format/label_sheets.h"

#include <gtest/gtest.h>

#include <string>

#include "format/sheet_templates.h"
#include "support/case_name.h"
#include "support/fake_services.h"

namespace zem {
namespace {

// One length as written in a template file, whether ParseSheetLength should accept it, and the
// length in points it should give when accepted.
struct LengthCase {
  const char* text;
  bool ok;
  double points;
};

class SheetLengthTest : public ::testing::TestWithParam<LengthCase> {};

// points starts at -1 so an accepted parse must have written it; on refusal only the return value
// is checked, not what was left in points.
TEST_P(SheetLengthTest, ReadsNumberAndUnit) {
  double points = -1;
  EXPECT_EQ(ParseSheetLength(GetParam().text, &points), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_NEAR(points, GetParam().points, 1e-9) << GetParam().text;
  }
}

// The expected values hold the unit factors: a bare number is already points, 1in is 72 points, so
// 25.4mm and 2.54cm are also 72, and 2pc is 24. A leading space, an exponent and a minus sign are
// accepted. An empty text, a unit with no number, an unknown unit, a decimal comma and a word are
// refused. Each case is named from its index and its text.
INSTANTIATE_TEST_SUITE_P(
    Units, SheetLengthTest,
    ::testing::Values(LengthCase{"10", true, 10}, LengthCase{"280.9pt", true, 280.9},
                      LengthCase{"1in", true, 72}, LengthCase{"25.4mm", true, 72},
                      LengthCase{"2.54cm", true, 72}, LengthCase{"2pc", true, 24},
                      LengthCase{" 3.93386e-16pt", true, 3.93386e-16},
                      LengthCase{"-4mm", true, -4 * kPointsPerMm}, LengthCase{"", false, 0},
                      LengthCase{"mm", false, 0}, LengthCase{"10px", false, 0},
                      LengthCase{"1,5mm", false, 0}, LengthCase{"ten", false, 0}),
    [](const auto& info) { return zem::testing::CaseName(info.index, {info.param.text}); });

// A template file holding one template with the given attributes and label.
std::string TemplateFile(const std::string& template_attributes, const std::string& label) {
  // Every sheet built here is Test T1, which is why the refusal reasons checked below start with
  // "Test T1: ".
  return "<?xml version=\"1.0\"?>\n<Glabels-templates>\n  <Template brand=\"Test\" part=\"T1\" " +
         template_attributes + ">\n    <Meta category=\"label\"/>\n" + label +
         "  </Template>\n</Glabels-templates>\n";
}

// size and layout are pasted in as they stand, so a test can leave the layout out or repeat it to
// build a sheet that must be refused.
std::string Rectangle(const std::string& size, const std::string& layout) {
  return "<Label-rectangle id=\"0\" " + size + " round=\"0\"><Markup-margin size=\"5\"/>" + layout +
         "</Label-rectangle>\n";
}

// These measures fit A4 exactly as the checks need: across, 7.21 + 2 × 66.04 + 63.5 = 202.79 mm of
// 210; down, 15.15 + 6 × 38.1 + 38.1 = 281.85 mm of 297.
const std::string kGoodLayout =
    "<Layout nx=\"3\" ny=\"7\" x0=\"7.21mm\" y0=\"15.15mm\" dx=\"66.04mm\" dy=\"38.1mm\"/>";
const std::string kGoodSize = "width=\"63.5mm\" height=\"38.1mm\"";

// A case whose listed line is set must read as one sheet; otherwise refused is the start of the
// one reason, found in the unsupported list when unsupported is true and in the refused list when
// it is false.
struct TemplateCase {
  const char* name;
  std::string xml;
  std::string listed;        // the sheet's listing line, when it is read
  std::string refused;       // the start of the reason, when it is refused
  bool unsupported = false;  // left out as a kind of sheet labels are not printed on
};

class SheetTemplateTest : public ::testing::TestWithParam<TemplateCase> {};

// Every case here is a well-formed template file, so the file-level error must be empty and the
// outcome is decided per sheet.
TEST_P(SheetTemplateTest, ReadsOrRefuses) {
  const TemplateCase& c = GetParam();
  const SheetTemplates read = ReadSheetTemplates(c.xml);
  ASSERT_TRUE(read.error.empty()) << read.error;
  if (!c.listed.empty()) {
    // When the sheet was not read, the first refusal reason is printed to show why.
    ASSERT_EQ(read.sheets.size(), 1u) << (read.refused.empty() ? "" : read.refused[0]);
    EXPECT_EQ(SheetListingLine(read.sheets[0]), c.listed);
    return;
  }
  EXPECT_TRUE(read.sheets.empty());
  const std::vector<std::string>& left_out = c.unsupported ? read.unsupported : read.refused;
  ASSERT_EQ(left_out.size(), 1u);
  // rfind with position 0 checks a prefix: the reason must begin with the sheet name, a colon and
  // the expected text.
  EXPECT_EQ(left_out[0].rfind("Test T1: " + c.refused, 0), 0u) << left_out[0];
}

// A listing line holds name, paper, labels across x down, label width x height, then x0, y0, dx
// and dy, all in millimetres to two places. For example, 2.625in is 66.675 mm, shown as 66.68, and
// 0.1875in is 4.7625 mm, shown as 4.76. Points convert the same way: 283.465 x 425.197 pt is
// listed as paper 100x150mm. Eight labels down need 15.15 + 7 × 38.1 + 38.1 = 319.95 mm of 297,
// and four across need 268.83 mm of 210. A dx of 50 mm is less than the 63.5 mm label width, so
// the labels overlap.
INSTANTIATE_TEST_SUITE_P(
    Templates, SheetTemplateTest,
    ::testing::Values(
        TemplateCase{"ThreeBySevenA4",
                     TemplateFile("size=\"A4\"", Rectangle(kGoodSize, kGoodLayout)),
                     "Test T1\tA4\t3x7\t63.5x38.1\t7.21\t15.15\t66.04\t38.1", ""},
        TemplateCase{"LetterInInches",
                     TemplateFile("size=\"US-Letter\"",
                                  Rectangle("width=\"2.625in\" height=\"1in\"",
                                            "<Layout nx=\"3\" ny=\"10\" x0=\"0.1875in\" "
                                            "y0=\"0.5in\" dx=\"2.75in\" dy=\"1in\"/>")),
                     "Test T1\tLetter\t3x10\t66.68x25.4\t4.76\t12.7\t69.85\t25.4", ""},
        TemplateCase{"OtherPaperInPoints",
                     TemplateFile("size=\"Other\" width=\"283.465\" height=\"425.197\"",
                                  Rectangle("width=\"283.465\" height=\"141.732\"",
                                            "<Layout nx=\"1\" ny=\"3\" x0=\"0\" y0=\"0\" "
                                            "dx=\"0\" dy=\"141.732\"/>")),
                     "Test T1\t100x150mm\t1x3\t100x50\t0\t0\t0\t50", ""},
        TemplateCase{"NamespacedRoot",
                     "<Glabels-templates xmlns=\"http://glabels.org/xmlns/3.0/\"><Template "
                     "brand=\"Test\" part=\"T1\" size=\"A4\">" +
                         Rectangle(kGoodSize, kGoodLayout) + "</Template></Glabels-templates>",
                     "Test T1\tA4\t3x7\t63.5x38.1\t7.21\t15.15\t66.04\t38.1", ""},
        TemplateCase{
            "ZeroWidth",
            TemplateFile("size=\"A4\"", Rectangle("width=\"0mm\" height=\"38.1mm\"", kGoodLayout)),
            "", "a label size of zero or less"},
        TemplateCase{
            "NegativeHeight",
            TemplateFile("size=\"A4\"", Rectangle("width=\"63.5mm\" height=\"-3mm\"", kGoodLayout)),
            "", "a label size of zero or less"},
        TemplateCase{
            "NoLabelsDown",
            TemplateFile("size=\"A4\"", Rectangle(kGoodSize,
                                                  "<Layout nx=\"3\" ny=\"0\" x0=\"0\" y0=\"0\" "
                                                  "dx=\"180\" dy=\"108\"/>")),
            "", "labels across and down must be 1 or more"},
        TemplateCase{
            "MoreLabelsDownThanFit",
            TemplateFile("size=\"A4\"", Rectangle(kGoodSize,
                                                  "<Layout nx=\"3\" ny=\"8\" x0=\"7.21mm\" "
                                                  "y0=\"15.15mm\" dx=\"66.04mm\" dy=\"38.1mm\"/>")),
            "", "8 labels down do not fit"},
        TemplateCase{
            "MoreLabelsAcrossThanFit",
            TemplateFile("size=\"A4\"", Rectangle(kGoodSize,
                                                  "<Layout nx=\"4\" ny=\"7\" x0=\"7.21mm\" "
                                                  "y0=\"15.15mm\" dx=\"66.04mm\" dy=\"38.1mm\"/>")),
            "", "4 labels across do not fit"},
        TemplateCase{"Overlapping",
                     TemplateFile("size=\"A4\"", Rectangle(kGoodSize,
                                                           "<Layout nx=\"3\" ny=\"7\" x0=\"0\" "
                                                           "y0=\"0\" dx=\"50mm\" dy=\"38.1mm\"/>")),
                     "", "labels overlap across"},
        TemplateCase{
            "StartsOffThePaper",
            TemplateFile("size=\"A4\"", Rectangle(kGoodSize,
                                                  "<Layout nx=\"3\" ny=\"7\" x0=\"-5mm\" "
                                                  "y0=\"0\" dx=\"66.04mm\" dy=\"38.1mm\"/>")),
            "", "the first label begins off the paper"},
        TemplateCase{
            "NotANumber",
            TemplateFile("size=\"A4\"", Rectangle("width=\"nan\" height=\"38.1mm\"", kGoodLayout)),
            "", "a length that is no number"},
        TemplateCase{
            "UnreadableLength",
            TemplateFile("size=\"A4\"", Rectangle("width=\"wide\" height=\"38.1mm\"", kGoodLayout)),
            "", "the width \"wide\" is no length"},
        TemplateCase{
            "UnreadableCount",
            TemplateFile("size=\"A4\"", Rectangle(kGoodSize, "<Layout nx=\"three\" ny=\"7\"/>")),
            "", "the nx \"three\" is no whole number"},
        TemplateCase{"UnknownPaper", TemplateFile("size=\"B4\"", Rectangle(kGoodSize, kGoodLayout)),
                     "", "the paper size \"B4\" is not known"},
        TemplateCase{"NoLayout", TemplateFile("size=\"A4\"", Rectangle(kGoodSize, "")), "",
                     "no layout of its labels"},
        TemplateCase{"RoundLabels",
                     TemplateFile("size=\"A4\"", "<Label-round id=\"0\" radius=\"20mm\">" +
                                                     kGoodLayout + "</Label-round>"),
                     "", "its labels are not rectangular", true},
        TemplateCase{"TwoGrids",
                     TemplateFile("size=\"A4\"", Rectangle(kGoodSize, kGoodLayout + kGoodLayout)),
                     "", "its labels lie in more than one grid", true}),
    [](const ::testing::TestParamInfo<TemplateCase>& info) { return info.param.name; });

// error is the expected start of the file-level error; template_file says whether the file is
// taken as a template file at all.
struct FileCase {
  const char* name;
  std::string xml;
  std::string error;  // the start of the error, empty for a file read without one
  bool template_file;
};

class SheetFileTest : public ::testing::TestWithParam<FileCase> {};

// Checking both the prefix and the emptiness makes an empty expected error mean no error at all,
// not just any error.
TEST_P(SheetFileTest, TellsDamagedFromForeign) {
  const FileCase& c = GetParam();
  const SheetTemplates read = ReadSheetTemplates(c.xml);
  EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << read.error;
  EXPECT_EQ(read.error.empty(), c.error.empty()) << read.error;
  EXPECT_EQ(read.template_file, c.template_file);
  EXPECT_TRUE(read.sheets.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SheetFileTest,
    ::testing::Values(
        FileCase{"CutShort", "<?xml version=\"1.0\"?>\n<Glabels-templates>\n  <Template brand=",
                 "damaged XML at line 3: ", false},
        FileCase{"UnclosedElement", "<Glabels-templates>\n<Template>\n</Glabels-templates>\n",
                 "damaged XML at line ", false},
        FileCase{"Empty", "", "damaged XML", false},
        FileCase{"NotXml", "Avery L7163 2x7", "damaged XML at line 1: ", false},
        FileCase{"PaperSizesFile",
                 "<Glabels-paper-sizes><Paper-size id=\"A4\"/></Glabels-paper-sizes>", "", false},
        FileCase{"NoTemplates", "<Glabels-templates/>", "", true},
        // An external entity is never fetched into a template.
        FileCase{"ExternalEntityRefused",
                 "<!DOCTYPE t [<!ENTITY e SYSTEM \"/etc/passwd\">]><Glabels-templates><Template "
                 "brand=\"&e;\" part=\"x\"/></Glabels-templates>",
                 "damaged XML at line 1: ", false}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// The catalogue over template folders of an in-memory file system.
class SheetCatalogueTest : public ::testing::Test {
 protected:
  // The user's folder is given first and the installed folders after it.
  SheetCatalogue Load() {
    return LoadSheetCatalogue(SheetSources{"/home/op/templates", {"/usr/share/templates"}});
  }
  // Files added here before Load is called are the only files the catalogue can find.
  platform::FakeServices services_;
};

struct LookupCase {
  const char* asked;
  const char* found;  // the listing line's start, or empty when none is found
};

// Only Test T1 comes from the added file; the Apli and Avery sheets are found without any file, so
// they are built in.
TEST_F(SheetCatalogueTest, FindsByMakerAndProductWhateverTheCase) {
  services_.files.AddFile("/usr/share/templates/test-templates.xml",
                          TemplateFile("size=\"A4\"", Rectangle(kGoodSize, kGoodLayout)));
  const SheetCatalogue catalogue = Load();
  // Lookups ignore case, leading and trailing spaces and runs of inner spaces. A partial part
  // number, a part number without its maker, and an empty name find nothing.
  const LookupCase cases[] = {
      {"APLI 01273", "Apli 01273\tA4\t3x8\t70x37\t"},
      {"apli 01273", "Apli 01273\tA4\t3x8\t70x37\t"},
      {"  Avery   l7163 ", "Avery L7163\tA4\t2x7\t99.1x38.1\t4.65\t15.15\t101.6\t38.1"},
      {"test t1", "Test T1\tA4\t3x7\t"},
      {"Avery 5167", "Avery 5167\tLetter\t4x20\t44.45x12.7\t"},
      {"Avery L71", ""},
      {"L7163", ""},
      {"", ""},
  };
  for (const LookupCase& c : cases) {
    const LabelSheetSpec* sheet = catalogue.Find(c.asked);
    // An empty found string means no sheet may be returned.
    ASSERT_EQ(sheet != nullptr, *c.found != '\0') << c.asked;
    if (sheet) {
      EXPECT_EQ(SheetListingLine(*sheet).rfind(c.found, 0), 0u) << c.asked;
    }
  }
}

// Both refusal lines must start with the file path, then the reason.
TEST_F(SheetCatalogueTest, UserSheetsComeFirstThenBuiltInThenInstalled) {
  // The installed folder has its own L7163, an equivalent of it, and a damaged file; the user's
  // folder measures L7160 anew.
  services_.files.AddFile(
      "/usr/share/templates/avery-templates.xml",
      "<Glabels-templates><Template brand=\"Avery\" part=\"L7163\" size=\"A4\">" +
          Rectangle("width=\"99mm\" height=\"38mm\"",
                    "<Layout nx=\"2\" ny=\"7\" x0=\"3mm\" y0=\"15mm\" dx=\"103mm\" dy=\"38mm\"/>") +
          "</Template><Template brand=\"Avery\" part=\"X1\" equiv=\"L7163\"/>"
          "<Template brand=\"Avery\" part=\"X2\" equiv=\"nothing\"/></Glabels-templates>");
  // A templates root that is never closed is refused as damaged XML; the text file beside it adds
  // no refusal.
  services_.files.AddFile("/usr/share/templates/broken-templates.xml", "<Glabels-templates>");
  services_.files.AddFile("/usr/share/templates/readme.txt", "not a template");
  services_.files.AddFile(
      "/home/op/templates/mine.xml",
      "<Glabels-templates><Template brand=\"avery\" part=\"l7160\" size=\"A4\">" +
          Rectangle("width=\"63mm\" height=\"38mm\"",
                    "<Layout nx=\"3\" ny=\"7\" x0=\"8mm\" y0=\"15mm\" dx=\"66mm\" dy=\"38mm\"/>") +
          "</Template></Glabels-templates>");
  const SheetCatalogue catalogue = Load();
  // The user's own L7160 is found, with its name spelt as written in the user's file.
  EXPECT_EQ(SheetListingLine(*catalogue.Find("Avery L7160")),
            "avery l7160\tA4\t3x7\t63x38\t8\t15\t66\t38");
  // The installed L7163 measures 99 x 38 mm, but the 99.1 x 38.1 mm sheet is what is found.
  EXPECT_EQ(SheetListingLine(*catalogue.Find("Avery L7163")),
            "Avery L7163\tA4\t2x7\t99.1x38.1\t4.65\t15.15\t101.6\t38.1");
  // X1 is declared the same as L7163 and takes the measures of the L7163 that is found, not those
  // of the installed one.
  EXPECT_EQ(SheetListingLine(*catalogue.Find("Avery X1")),
            "Avery X1\tA4\t2x7\t99.1x38.1\t4.65\t15.15\t101.6\t38.1");
  // There are exactly two refusals, the damaged file first and then X2, whose equiv names no
  // sheet.
  ASSERT_EQ(catalogue.refused.size(), 2u);
  EXPECT_EQ(catalogue.refused[0].rfind("/usr/share/templates/broken-templates.xml: damaged XML", 0),
            0u)
      << catalogue.refused[0];
  EXPECT_EQ(catalogue.refused[1].rfind("/usr/share/templates/avery-templates.xml: Avery X2: the "
                                       "same as nothing",
                                       0),
            0u)
      << catalogue.refused[1];
  // WhyRefused also ignores case, and gives an empty reason for a sheet that was accepted.
  EXPECT_NE(catalogue.WhyRefused("avery x2"), "");
  EXPECT_EQ(catalogue.WhyRefused("Avery L7163"), "");
}

// Every built-in sheet must pass SheetProblem, and a lookup of its own name must return that same
// entry, so no other built-in answers to the same name.
TEST(BuiltInSheetsTest, EveryOneFitsItsPaperAndIsUnique) {
  // The catalogue is filled straight from the built-in list, with no folders read.
  SheetCatalogue catalogue;
  catalogue.sheets = BuiltInSheets();
  for (const LabelSheetSpec& sheet : catalogue.sheets) {
    EXPECT_EQ(SheetProblem(sheet), "") << SheetName(sheet);
    EXPECT_EQ(catalogue.Find(SheetName(sheet)), &sheet) << SheetName(sheet);
  }
}

}  // namespace
}  // namespace zem
