// The units kept out of the mailing runs: when an exclusion is in force, and its file kept
// through the real record manager on disk.
#include "mailing/exclusions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "format/dates.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "storage/file_table.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace zem {
namespace {

std::string Date(const char* digits) {
  return PackDigits(digits);
}

TEST(ExclusionActiveTest, UpToAndIncludingTheEndDate) {
  struct Case {
    const char* until;  // CCYYMMDD; "00000000" no end date
    const char* run;
    bool active;
  };
  // A run on the end date is still excluded (20270331 on 20270331) and the day after is not; an
  // end date of zeros never ends, even on 20991231.
  for (const Case& c : {Case{"20270331", "20270330", true}, Case{"20270331", "20270331", true},
                        Case{"20270331", "20270401", false}, Case{"20270331", "20261208", true},
                        Case{"20261207", "20261208", false}, Case{"00000000", "20991231", true}}) {
    SCOPED_TRACE(std::string(c.until) + " on " + c.run);
    // The made date is the same for every case, so only the end date and the run date decide; the
    // second check passes the exclusion through its record, so a zero end date must survive the
    // round trip too.
    Exclusion exclusion{Date("00120003"), Date(c.until), "PLA DE PAGAMENT", Date("20261201")};
    EXPECT_EQ(ExclusionActive(exclusion, Date(c.run)), c.active);
    // The same, read back from its record.
    EXPECT_EQ(ExclusionActive(ExclusionFromRecord(ExclusionRecord(exclusion)), Date(c.run)),
              c.active);
  }
}

TEST(ExclusionRecordTest, FieldsTakeTheirPlacesAndLengths) {
  struct Case {
    const char* name;
    Exclusion given;
    Exclusion read_back;
  };
  // The reason keeps 40 characters: "ADVOCAT" reads back padded with 33 blanks to 40, and 50
  // letters read back cut to 40; empty dates read back as ZeroDate().
  const std::string long_reason(50, 'R');
  for (const Case& c :
       {Case{"whole",
             {Date("00120003"), Date("20270331"), "ADVOCAT", Date("20261201")},
             {Date("00120003"), Date("20270331"), "ADVOCAT" + std::string(33, ' '),
              Date("20261201")}},
        Case{"no end date and a long reason",
             {Date("00010001"), "", long_reason, ""},
             {Date("00010001"), ZeroDate(), long_reason.substr(0, 40), ZeroDate()}}}) {
    SCOPED_TRACE(c.name);
    const std::string record = ExclusionRecord(c.given);
    // The record length is fixed, whatever the reason's length.
    EXPECT_EQ(record.size(), kExclusionRecordLength);
    EXPECT_EQ(ExclusionFromRecord(record), c.read_back);
  }
}

// The file on disk through the record manager library, under a root in a temporary directory.
class ExclusionFileTest : public ::testing::Test {
 protected:
  // The temporary root gets the DADES and ddf folders, the host file system and library record
  // manager are installed, and the root is made current so that relative data file names land in
  // it.
  void SetUp() override {
    ResetProgramState();
    ASSERT_FALSE(dir_.path().empty());
    std::filesystem::create_directories(dir_.File("DADES"));
    std::filesystem::create_directories(dir_.File("ddf"));
    platform::Current().files = &files_;
    services_.SetRecords(&records_);
    Session().RootDir = dir_.path() + "/";
    // Data files are named relative to the root, which the program makes current.
    std::filesystem::current_path(dir_.path());
  }
  // The current directory goes back to the one saved at construction before the record manager and
  // program state are reset.
  void TearDown() override {
    std::filesystem::current_path(original_dir_);
    ResetRecordManager();
    ResetProgramState();
  }

  std::vector<std::string> Units(ExclusionFile& file) {
    std::vector<std::string> units;
    for (const Exclusion& exclusion : file.All()) units.push_back(UnpackDigits(exclusion.Unit));
    return units;
  }

  testing::TempDir dir_;
  // Initialised when the fixture is built, before SetUp changes the current path.
  std::filesystem::path original_dir_ = std::filesystem::current_path();
  platform::FakeServices services_;
  platform::HostFileSystem files_;
  // Members are built in declaration order, so files_ exists before records_ is given its address.
  platform::LibraryRecordManager records_{&files_};
};

// Opened for reading, a missing file reports kMissing but stays usable, and nothing is created;
// only opening for writing makes the file, with the exclusion record length.
TEST_F(ExclusionFileTest, AMissingFileHoldsNoneAndIsMadeOnlyToAdd) {
  {
    ExclusionFile reading(false);
    EXPECT_EQ(reading.status(), ExclusionFile::kMissing);
    EXPECT_TRUE(reading.usable());
    EXPECT_TRUE(reading.All().empty());
    EXPECT_EQ(reading.Remove(Date("00010001")), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("DADES/ExclosV.dat")));
  ExclusionFile writing(true);
  ASSERT_EQ(writing.status(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("DADES/ExclosV.dat")));
  EXPECT_EQ(OpenFiles().Slots[FindFileSlot(kExclusionsFileId)].RecordLength,
            static_cast<int32_t>(kExclusionRecordLength));
}

// Adding, replacing and taking back, then which of them a run on a given date honours; the
// file keeps them for the next run.
TEST_F(ExclusionFileTest, KeepsOneExclusionAUnitAcrossRuns) {
  {
    // The inner scope closes the file before it is opened again for reading.
    ExclusionFile file(true);
    ASSERT_EQ(file.status(), 0);
    struct Step {
      const char* unit;
      const char* until;  // nullptr: take the unit back in
    };
    // Unit 00010002 is put twice and keeps only the later end date; 00020005 is put and taken
    // back; taking back 00090009, never put, still returns 0.
    for (const Step& step :
         {Step{"00030001", "20270131"}, Step{"00010002", "20261231"}, Step{"00020005", "00000000"},
          Step{"00010002", "20270630"}, Step{"00020005", nullptr}, Step{"00090009", nullptr}}) {
      SCOPED_TRACE(step.unit);
      const int16_t status =
          step.until ? file.Put({Date(step.unit), Date(step.until), "MOTIU", Date("20261208")})
                     : file.Remove(Date(step.unit));
      EXPECT_EQ(status, 0);
    }
  }
  ExclusionFile file(false);
  ASSERT_EQ(file.status(), 0);
  // 00010002 comes ahead of 00030001, though it was put after it.
  EXPECT_EQ(Units(file), (std::vector<std::string>{"00010002", "00030001"}));
  struct Run {
    const char* date;
    std::vector<std::string> honoured;
  };
  // On 20270201 unit 00030001, which ended on 20270131, is no longer honoured; by 20270701 even
  // 00010002, ending 20270630, has lapsed.
  for (const Run& run : {Run{"20261208", {"00010002", "00030001"}}, Run{"20270201", {"00010002"}},
                         Run{"20270701", {}}}) {
    SCOPED_TRACE(run.date);
    std::vector<std::string> honoured;
    // Active yields unit keys paired with their exclusions; each key must match its exclusion's
    // Unit.
    for (const auto& [unit, exclusion] : file.Active(Date(run.date))) {
      honoured.push_back(UnpackDigits(unit));
      EXPECT_EQ(exclusion.Unit, unit);
    }
    EXPECT_EQ(honoured, run.honoured);
  }
}

}  // namespace
}  // namespace zem
