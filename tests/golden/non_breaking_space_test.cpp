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

// Replaces the first `from` in `text` by `to`; false when there is none.
bool ReplaceOnce(std::string* text, const std::string& from, const std::string& to) {
  const size_t at = text->find(from);
  if (at == std::string::npos) return false;
  text->replace(at, from.size(), to);
  return true;
}

// Makes a sample data file again from its CSV source with `edits` (from, to) applied.
bool ReimportWith(const fs::path& root, const std::string& name, const std::string& source,
                  const std::vector<std::pair<std::string, std::string>>& edits) {
  const fs::path data = fs::path(ZEM_SOURCE_DIR) / "sample" / "data";
  std::string csv = ReadAll(data / (source + ".csv"));
  for (const auto& [from, to] : edits) {
    if (!ReplaceOnce(&csv, from, to)) return false;
  }
  const fs::path edited = root / (source + ".csv");
  std::ofstream(edited, std::ios::binary) << csv;
  const fs::path dat = root / "DADES" / (name + ".dat");
  fs::remove(dat);
  const std::string vakdata = std::string(ZEM_BINARY_DIR) + "/vakdata";
  const std::string create = vakdata + " create " + dat.string() + " " +
                             (root / "ddf" / (name + ".xdf")).string() + " >/dev/null";
  const std::string import = vakdata + " import " + dat.string() + " " +
                             (data / (source + ".layout")).string() + " " + edited.string();
  return std::system(create.c_str()) == 0 && std::system(import.c_str()) == 0;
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
      EXPECT_NE(printed.find(whole), std::string::npos) << whole << " missing in\n" << printed;
    }
  }
}

}  // namespace
}  // namespace zem
