// vakdata init: an office's empty installation made from the shared files, and the modes of
// what the data tool makes. (The tool's sources are compiled in by vakdata_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/process.h"
#include "platform/record_manager.h"
#include "platform/shared_tree.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"
#include "tools/vakdata/commands.h"
#include "tools/vakdata/init_command.h"
#include "tools/vakdata/installation.h"

namespace zem::vakdata {
namespace {

// One text case: a name for the test, the input, and the exact output expected.
struct TextCase {
  const char* name;
  std::string given;
  std::string expected;
};

class SuiteTextTest : public ::testing::TestWithParam<TextCase> {};

// ToSuiteText converts UTF-8 into code page 850 and ends every line with CR LF; the count of
// unmapped characters it fills in is not checked here.
TEST_P(SuiteTextTest, BecomesCodePage850WithCrLf) {
  int unmapped = 0;
  EXPECT_EQ(ToSuiteText(GetParam().given, &unmapped), GetParam().expected);
}

// A line already ending in CR LF is not doubled, a last line without an end gets one, and a
// character outside code page 850 becomes a question mark.
INSTANTIATE_TEST_SUITE_P(Cases, SuiteTextTest,
                         ::testing::Values(TextCase{"Lf", "a\nb\n", "a\r\nb\r\n"},
                                           TextCase{"CrLfKept", "a\r\nb\r\n", "a\r\nb\r\n"},
                                           TextCase{"LastLineWithoutEnd", "a\nb", "a\r\nb\r\n"},
                                           TextCase{"Accents", "col\xc2\xb7legiat \xc3\xa0",
                                                    "col\xfa"
                                                    "legiat \x85\r\n"},
                                           TextCase{"NotInTheCodePage", "\xe2\x82\xac\n", "?\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

class LetterheadTest : public ::testing::TestWithParam<TextCase> {};

// BlankLetterhead empties only the values of keys inside the [Administrador] section; other
// sections, comment lines starting with ';' and line ends stay as they were, and a last line
// without an end stays without one.
TEST_P(LetterheadTest, OnlyTheAdministratorsValuesAreEmptied) {
  EXPECT_EQ(BlankLetterhead(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetterheadTest,
    ::testing::Values(
        TextCase{"Values", "[Administrador]\r\nMEM1=Serrallonga\r\nMEM2=Casademunt\r\n",
                 "[Administrador]\r\nMEM1=\r\nMEM2=\r\n"},
        TextCase{"OtherSectionsAndComments",
                 "[Usuari]\r\nIdioma=CAT\r\n[Administrador]\r\n; MEM1=nom\r\nMEM1=x\r\n[Altres]\r\n"
                 "A=b\r\n",
                 "[Usuari]\r\nIdioma=CAT\r\n[Administrador]\r\n; MEM1=nom\r\nMEM1=\r\n[Altres]\r\n"
                 "A=b\r\n"},
        TextCase{"LastLineWithoutEnd", "[Administrador]\r\nMEM8=web", "[Administrador]\r\nMEM8="}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- init over the real file system, from the source tree's shared files ----

class InitTest : public ::testing::Test {
 protected:
  // Each test runs init against the real file system and process runner, with the shared files
  // taken from the source tree's sample folder and the built binaries as the program folder; umask
  // 002 fixes the modes expected below, and TearDown restores the previous mask.
  void SetUp() override {
    platform::Current().files = &host_;
    platform::Current().processes = &processes_;
    fakes_.SetRecords(&records_);
    options_.ShareDir = std::string(ZEM_SOURCE_DIR) + "/sample";
    options_.BinDir = ZEM_BINARY_DIR;
    saved_mask_ = ::umask(002);
  }
  void TearDown() override { ::umask(saved_mask_); }
  // Init always targets "office" inside the temporary folder, a path that does not exist before
  // the first run.
  int Init() { return InitCommand(root(), options_, out_, err_); }
  std::string root() const { return dir_.File("office"); }
  std::string Read(const std::string& name) {
    std::ifstream in(root() + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // lstat is used so that a symbolic link such as EXE/VAKPRINT is seen as itself and not as its
  // target; a missing path leaves the zeroed struct, which fails S_ISREG.
  struct stat Stat(const std::string& name) {
    struct stat info {};
    ::lstat((root() + "/" + name).c_str(), &info);
    return info;
  }
  // Counts a data file's records by running "vakdata stat" and reading the number after "records
  // "; -1 means the command failed or printed no count, which the tests use to detect a missing
  // file.
  int Records(const std::string& data) {
    std::ostringstream out, err;
    if (RunVakdata({"stat", root() + "/" + data}, out, err) != kExitOk) return -1;
    const std::string text = out.str();
    const size_t at = text.find("records ");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + 8));
  }

  testing::TempDir dir_;
  platform::FakeServices fakes_;  // puts back the services in force afterwards
  platform::HostFileSystem host_;
  platform::HostProcessRunner processes_;
  platform::LibraryRecordManager records_{&host_};
  InitOptions options_;
  mode_t saved_mask_ = 0;
  std::ostringstream out_, err_;
};

TEST_F(InitTest, MakesAWorkingEmptyInstallation) {
  ASSERT_EQ(Init(), kExitOk) << err_.str();
  const char* made[] = {
      "DADES/Textos.dat",  "DADES/FinquesV.dat", "DADES/DepartaV.dat",  "DADES/CobramV.dat",
      "ddf/FinquesV.xdf",  "FORMS/ZEMBRALO.QFM", "LOCALE/ZEMBRALO.LNG", "AJUDA/ZEMBRALO.HLP",
      "TEXTOS/CAPCAL.txt", "TEXTOS/RECCAT.txt",  "TMP/Sessio.ini",      "TMP/NeraTerm.ini",
      "Nera.ini"};
  for (const char* name : made) {
    EXPECT_TRUE(S_ISREG(Stat(name).st_mode)) << name;
    // Under umask 002 every file is the group's to write.
    EXPECT_EQ(Stat(name).st_mode & 0777, 0664u) << name;
  }
  // The new data file opens through the record manager and holds no records.
  EXPECT_EQ(Records("DADES/FinquesV.dat"), 0);
  // The first LF in the form file comes right after its first CR, so the form was written with CR
  // LF line ends.
  EXPECT_EQ(Read("FORMS/ZEMBRALO.QFM").find('\n'), Read("FORMS/ZEMBRALO.QFM").find("\r\n") + 1);
  // The copied Nera.ini has its letterhead values blanked in the same way BlankLetterhead does.
  EXPECT_NE(Read("Nera.ini").find("[Administrador]\r\nMEM1=\r\n"), std::string::npos);
  char target[4096] = {};
  // EXE/VAKPRINT must be a symbolic link to the built vakprint; readlink does not add a
  // terminating zero, so one byte of the zeroed buffer is kept free.
  ASSERT_GT(::readlink((root() + "/EXE/VAKPRINT").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), std::string(ZEM_BINARY_DIR) + "/vakprint");
}

// After a first init, Nera.ini gets the office's own values and one letter and one data file are
// removed; a second init without Complete refuses the existing folder and puts nothing back, while
// with Complete it restores only what is missing and leaves the edited Nera.ini alone.
TEST_F(InitTest, AnInstallationIsRefusedOrCompletedNeverOverwritten) {
  ASSERT_EQ(Init(), kExitOk) << err_.str();
  std::ofstream(root() + "/Nera.ini", std::ios::binary) << "[Administrador]\r\nMEM1=Office\r\n";
  ::unlink((root() + "/TEXTOS/RECCAT.txt").c_str());
  ::unlink((root() + "/DADES/CobramV.dat").c_str());
  // letter_back says whether the removed letter and data file must exist after that run.
  struct {
    const char* name;
    bool complete;
    int exit_code;
    bool letter_back;
  } cases[] = {{"Refused", false, kExitDataError, false}, {"Completed", true, kExitOk, true}};
  for (const auto& c : cases) {
    err_.str("");
    options_.Complete = c.complete;
    EXPECT_EQ(Init(), c.exit_code) << c.name << ": " << err_.str();
    EXPECT_EQ(S_ISREG(Stat("TEXTOS/RECCAT.txt").st_mode), c.letter_back) << c.name;
    EXPECT_EQ(Records("DADES/CobramV.dat"), c.letter_back ? 0 : -1) << c.name;
    EXPECT_EQ(Read("Nera.ini"), "[Administrador]\r\nMEM1=Office\r\n") << c.name;
  }
}

// Both failures are found before anything is written, so not even the installation folder is
// created.
TEST_F(InitTest, WithoutSharedFilesOrWithAnUnknownGroupNothingIsMade) {
  struct {
    const char* name;
    std::string share;
    std::string group;
    const char* message;
  } cases[] = {
      {"NoSharedFiles", dir_.File("none"), "", "shared files are not found"},
      {"UnknownGroup", options_.ShareDir, "no-such-group-here", "no group"},
  };
  for (const auto& c : cases) {
    err_.str("");
    options_.ShareDir = c.share;
    options_.Group = c.group;
    EXPECT_EQ(Init(), kExitDataError) << c.name;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.name << ": " << err_.str();
    EXPECT_FALSE(platform::PathTaken(root())) << c.name;
  }
}

TEST_F(InitTest, AGroupSharesTheTree) {
  unsigned gid = 0;
  // Handing files to a group needs root and an existing group named users; otherwise the test is
  // skipped.
  if (::geteuid() != 0 || !platform::LookUpGroup("users", &gid)) {
    GTEST_SKIP() << "needs root and the group \"users\" to give files to a group";
  }
  options_.Group = "users";
  ::umask(022);  // the group still gets to write what init makes
  ASSERT_EQ(Init(), kExitOk) << err_.str();
  struct {
    const char* name;
    mode_t mode;
  } expected[] = {{"", 02775},
                  {"DADES", 02775},
                  {"DADES/FinquesV.dat", 0664},
                  {"TMP/Sessio.ini", 0664},
                  {"Nera.ini", 0664}};
  for (const auto& e : expected) {
    EXPECT_EQ(Stat(e.name).st_gid, gid) << e.name;
    EXPECT_EQ(Stat(e.name).st_mode & 07777, e.mode) << e.name;
  }
}

// dict and create are run under three masks, and each file made must have mode 0666 with the
// mask's bits removed: 0664 under 002, 0644 under 022, 0600 under 077.
TEST(CreateModeTest, DataFilesAndDictionariesFollowTheUmask) {
  testing::TempDir dir;
  platform::FakeServices fakes;
  platform::HostFileSystem host;
  platform::LibraryRecordManager records{&host};
  platform::Current().files = &host;
  fakes.SetRecords(&records);
  // The smallest key description: a 6-byte record with one key over bytes 1 to 2.
  std::ofstream(dir.File("r.keys")) << "record 6\nkey 0: 1-2\n";
  // umask returns the old mask, which is kept here and restored at the end; the value set now is
  // replaced inside the loop.
  const mode_t saved = ::umask(0);
  for (mode_t mask : {002, 022, 077}) {
    ::umask(mask);
    const std::string xdf = dir.File("r" + std::to_string(mask) + ".xdf");
    const std::string dat = dir.File("r" + std::to_string(mask) + ".dat");
    std::ostringstream out, err;
    ASSERT_EQ(RunVakdata({"dict", dir.File("r.keys"), xdf}, out, err), kExitOk) << err.str();
    ASSERT_EQ(RunVakdata({"create", dat, xdf}, out, err), kExitOk) << err.str();
    for (const std::string& path : {xdf, dat}) {
      struct stat info {};
      ::stat(path.c_str(), &info);
      EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << path;
    }
  }
  ::umask(saved);
}

}  // namespace
}  // namespace zem::vakdata
