// A non-breaking space (code page 850 byte 255, the byte that ends a value in the merge data
// file) in an owner's name, a street and an address line of the sample data: letters and labels
// print the whole texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mailing/letter_mailing.h"
#include "support/sample_installation.h"
#include "support/sample_root.h"
#include "tools/vakprint/spool/text_render.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

constexpr char kNbsp[] = "\xc2\xa0";

// Makes a sample data file again from its CSV source with each (from, to) applied once.
bool ReimportWith(const fs::path& root, const std::string& name, const std::string& source,
                  const std::vector<std::pair<std::string, std::string>>& edits) {
  const fs::path data = fs::path(ZEM_SOURCE_DIR) / "sample" / "data";
  std::string csv = ReadAll(data / (source + ".csv"));
  for (const auto& [from, to] : edits) {
    if (csv.find(from) == std::string::npos) return false;
    csv.replace(csv.find(from), from.size(), to);
  }
  std::ofstream(root / (source + ".csv"), std::ios::binary) << csv;
  const std::string dat = (root / "DADES" / (name + ".dat")).string();
  const std::string vakdata = std::string(ZEM_BINARY_DIR) + "/vakdata ";
  fs::remove(dat);
  return std::system(
             (vakdata + "create " + dat + " " + (root / "ddf" / name).string() + ".xdf >/dev/null")
                 .c_str()) == 0 &&
         std::system((vakdata + "import " + dat + " " + (data / source).string() + ".layout " +
                      (root / source).string() + ".csv >/dev/null")
                         .c_str()) == 0;
}

class NonBreakingSpaceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new testing::SampleRoot("zem_nbsp");
    edited_ = root_->built() &&
              ReimportWith(root_->path(), "DepartaV", "departav",
                           {{"Maria Àngels", std::string("Maria") + kNbsp + "Àngels"}}) &&
              ReimportWith(root_->path(), "FinquesV", "finquesv",
                           {{"C. de Mallorca", std::string("C.") + kNbsp + "de Mallorca"},
                            {"08008 BARCELONA", std::string("08008") + kNbsp + "BARCELONA"}});
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }

  // The rendered print file of a run over the units of property 1.
  std::string RunProperty1(const std::string& output_kind) {
    testing::SampleInstallation installation(root_->path().string(), "1.999");
    EXPECT_EQ(installation.problem(), "");
    installation.parameters.TemplateName = "RECCAT";
    installation.parameters.OutputKind = output_kind;
    EXPECT_TRUE(installation.Run().Succeeded());
    const vakprint::PrintRendering rendering =
        vakprint::RenderPrintFile(ReadAll(installation.PrintFile()));
    EXPECT_TRUE(rendering.ok) << rendering.error;
    return rendering.text;
  }

  static testing::SampleRoot* root_;
  static bool edited_;
};

testing::SampleRoot* NonBreakingSpaceTest::root_ = nullptr;
bool NonBreakingSpaceTest::edited_ = false;

TEST_F(NonBreakingSpaceTest, LettersAndLabelsPrintTheWholeTexts) {
  ASSERT_TRUE(edited_) << "the sample installation or its edited data files could not be made";
  for (const char* kind : {"C", "E"}) {
    SCOPED_TRACE(kind);
    const std::string printed = RunProperty1(kind);
    for (const char* whole : {"Maria Àngels Ollé Marquès", "C. de Mallorca, 245 Baixos",
                              "C. de Mallorca, 245 1r 2a", "08008 BARCELONA"}) {
      EXPECT_NE(printed.find(whole), std::string::npos) << whole << " missing";
    }
  }
}

}  // namespace
}  // namespace zem
