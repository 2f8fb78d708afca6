// The kept print files of logged runs: kept and put back byte for byte, all or nothing.

#include "mailing/run_archive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/merge_fixture.h"

namespace zem::testing {
namespace {

// A file system on which every replacement file fails at its close (a full disk).
class FullDisk : public platform::MemoryFileSystem {
 public:
  // Failing accepts every write and fails only at Close, so the archive learns of the full disk
  // only when it closes a replacement. LastError supplies the text that the reported error must
  // contain.
  class Failing : public platform::OutputFile {
   public:
    bool Write(std::string_view) override { return true; }
    bool Close() override { return false; }
    std::string LastError() const override { return "No space left on device"; }
  };
  // Every replacement file fails on this file system, while files added directly still go to the
  // in-memory base.
  std::unique_ptr<platform::OutputFile> OpenReplacement(const std::string&) override {
    return std::make_unique<Failing>();
  }
};

constexpr char kRoot[] = "C:\\VAK\\";
constexpr char kPrintFile[] = "C:\\VAK\\TMP\\vakprint.tmp";
// A print file's bytes as a run leaves them, with the bytes a text copy would alter.
const std::string kPrinted =
    std::string("DEVICEPDF\r\nPAGE 66 \r\n 10 ,Hola\x1a\0\xff, 1 \r\n", 40);

// full_disk picks FullDisk over the fixture's files, and restore_run is the run number asked back.
// kept and restored are the expected results.
struct ArchiveCase {
  const char* name;
  bool full_disk;
  int32_t restore_run;
  bool kept;
  bool restored;
};

class RunArchive : public MergeTest, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(RunArchive, KeepsAndRestoresExactlyOrNothing) {
  const ArchiveCase& c = GetParam();
  FullDisk full;
  platform::MemoryFileSystem& files = c.full_disk ? full : services_.files;
  files.AddFile("/VAK/TMP/vakprint.tmp", kPrinted);
  // Run 7 already has an archive. Keeping run 7 must replace it completely, and on a full disk the
  // earlier text must survive unchanged.
  files.AddFile("/VAK/ARXIU/7", "an earlier run 7");
  std::string error;
  EXPECT_EQ(KeepRunOutput(files, kPrintFile, kRoot, 7, &error), c.kept) << error;
  EXPECT_EQ(files.Contents("/VAK/ARXIU/7"), c.kept ? kPrinted : "an earlier run 7");
  if (!c.kept) {
    EXPECT_NE(error.find("No space"), std::string::npos) << error;
  }

  // The print file is overwritten so that only a successful restore can bring back kPrinted.
  files.AddFile("/VAK/TMP/vakprint.tmp", "a later run's print file");
  error.clear();
  // Run 8 was never kept and run 0 is expected to fail; both leave the later print file in place
  // and must set an error.
  EXPECT_EQ(RestoreRunOutput(files, kRoot, c.restore_run, kPrintFile, &error), c.restored);
  EXPECT_EQ(files.Contents("/VAK/TMP/vakprint.tmp"),
            c.restored ? kPrinted : "a later run's print file");
  if (!c.restored) {
    EXPECT_FALSE(error.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Archive, RunArchive,
    ::testing::Values(ArchiveCase{"KeptAndPrintedAgain", false, 7, true, true},
                      ArchiveCase{"NoSuchRun", false, 8, true, false},
                      ArchiveCase{"RunZero", false, 0, true, false},
                      ArchiveCase{"FullDiskKeepsNothingNew", true, 7, false, false}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) { return info.param.name; });

using RunArchiveDirectory = MergeTest;

TEST_F(RunArchiveDirectory, IsMadeOnFirstUse) {
  services_.files.AddFile("/VAK/TMP/vakprint.tmp", kPrinted);
  std::string error;
  // /VAK/ARXIU does not exist beforehand, so this first keep must create it.
  ASSERT_TRUE(KeepRunOutput(services_.files, kPrintFile, kRoot, 1, &error)) << error;
  EXPECT_TRUE(services_.files.IsDirectory("/VAK/ARXIU"));
  // Dropping run 1 removes its kept file.
  DropRunOutput(services_.files, kRoot, 1);
  EXPECT_FALSE(services_.files.Exists("/VAK/ARXIU/1"));
}

}  // namespace
}  // namespace zem::testing
