// The sample installation's session, terminal and user files as the program reads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "format/config_file.h"
#include "format/edit_mask.h"
#include "platform/services.h"
#include "startup/sample_files.h"
#include "startup/session.h"
#include "support/fake_services.h"

namespace zem {
namespace {

using testing::InstalledSample;

class SampleConfigTest : public ::testing::Test {
 protected:
  // Clears any session left by an earlier test, then points VAKROOT and VAKTMP at C:\VAK\. The
  // sample files are registered under /VAK/, where the fake services find those Windows paths, and
  // they must be in place before LoadSession reads them.
  void SetUp() override {
    ResetSession();
    services.env.Set("VAKROOT", "C:\\VAK\\");
    services.env.Set("VAKTMP", "C:\\VAK\\TMP");
    services.files.AddFile("/VAK/Nera.ini", InstalledSample("sample/config/Nera.ini"));
    services.files.AddFile("/VAK/TMP/Sessio.ini", InstalledSample("sample/config/Sessio.ini"));
    services.files.AddFile("/VAK/TMP/NeraTerm.ini", InstalledSample("sample/config/NeraTerm.ini"));
    LoadSession();
  }
  // Resets the session and the currency state, so the next test does not inherit the sample's
  // settings.
  void TearDown() override {
    ResetSession();
    ResetCurrency();
  }

  platform::FakeServices services;
};

TEST_F(SampleConfigTest, SessionComesFromTheSampleFiles) {
  // Session() returns the settings that LoadSession filled in SetUp from the three sample files.
  const SessionSettings& s = Session();
  EXPECT_EQ(s.MenuTitle, " Cartes de reclamaci\xa2 de rebuts pendents ");
  EXPECT_EQ(s.Language, "CAT");
  EXPECT_EQ(s.OutputDevice, "PDF");
  EXPECT_EQ(s.SessionDate, std::string("\x94\x9a\x8c\x88"));  // 2026-12-08
  // Scheme 1: bright white on blue values, the edited field black on bright white.
  EXPECT_EQ(s.Colours[0][0], 15);
  EXPECT_EQ(s.Colours[1][0], 1);
  EXPECT_EQ(s.Colours[1][4], 15);
}

TEST_F(SampleConfigTest, MenuNameIsAHelpTopicOfTheSample) {
  const std::string topic = Session().MenuName;
  ASSERT_FALSE(topic.empty());
  // MenuName must name a file <topic>.txt in the sample's AJUDA directory under the source tree.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEM_SOURCE_DIR) / "sample/AJUDA" /
                                      (topic + ".txt")))
      << topic;
  // The other languages of the sample have the screen's help too.
  for (const char* language : {"SPA", "GLG", "OCI"}) {
    // A translated help file keeps the first five characters of the topic and appends the language
    // code in place of the rest.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ZEM_SOURCE_DIR) / "sample/AJUDA" /
                                        (topic.substr(0, 5) + language + ".txt")))
        << language;
  }
}

TEST_F(SampleConfigTest, EveryColourSchemeHasFivePairs) {
  // Schemes Col0 to Col9 are optional, and an absent one reads as empty and is skipped. A present
  // one must hold 20 digits, read two at a time as ten colour numbers (five pairs), each at most
  // 15.
  for (int n = 0; n <= 9; ++n) {
    const std::string scheme =
        ReadConfigValue("C:\\VAK\\TMP\\NeraTerm.ini", "Pantalla", "Col" + std::to_string(n));
    if (scheme.empty()) continue;
    EXPECT_EQ(scheme.size(), 20u) << "Col" << n;
    for (size_t i = 0; i + 1 < scheme.size(); i += 2) {
      const int colour = std::stoi(scheme.substr(i, 2));
      EXPECT_LE(colour, 15) << "Col" << n << " at " << i;
    }
  }
}

TEST_F(SampleConfigTest, DisplaySettingsOfTheUser) {
  // ReadUserSetting reads the sample user file: the date separator, the date order, the decimal
  // separator and the thousands separator.
  EXPECT_EQ(ReadUserSetting("DatCaracter"), "/");
  EXPECT_EQ(ReadUserSetting("DatOrdre"), "DMA");
  EXPECT_EQ(ReadUserSetting("DecCaracter"), ",");
  EXPECT_EQ(ReadUserSetting("MilCaracter"), ".");
}

}  // namespace
}  // namespace zem
