// The letter log's files as the data tool sees them: the dictionary the program makes agrees with
// the key description shipped for the installation, and an export through the shipped layout
// lists what a run logged.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "format/dates.h"
#include "mailing/letter_log.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"
#include "tools/vakdata/commands.h"
#include "tools/vakdata/key_description.h"

namespace zem::testing {
namespace {

// Reads a file from the source tree through the host file system; a failed read is recorded as a
// test failure naming the path, and the test then carries on with an empty string.
std::string SourceFile(const std::string& relative) {
  std::string bytes;
  platform::HostFileSystem files;
  EXPECT_TRUE(files.ReadFile(std::string(ZEM_SOURCE_DIR) + "/" + relative, &bytes)) << relative;
  return bytes;
}

// The key description shipped in the sample data, built into a creation block, must equal byte for
// byte the block the program itself uses when it makes the letter log.
TEST(LetterLogFiles, ShippedKeysDescribeTheFileTheProgramMakes) {
  std::string block, error;
  ASSERT_TRUE(vakdata::BuildCreationBlock(SourceFile("sample/data/cartesv.keys"), &block, &error))
      << error;
  EXPECT_EQ(block, LetterLogCreationBlock());
}

TEST(LetterLogFiles, ExportListsWhatARunLogged) {
  // Starts from a clean program state, because the session root set below is shared by everything
  // that reads it; the state is reset again at the end so later tests do not see this root.
  ResetProgramState();
  platform::FakeServices services;
  platform::HostFileSystem host_files;
  platform::LibraryRecordManager library{&host_files};
  platform::Current().files = &host_files;
  services.SetRecords(&library);
  TempDir dir;
  // The DADES and ddf folders must exist under the session root before the log is written.
  std::filesystem::create_directories(dir.File("DADES"));
  std::filesystem::create_directories(dir.File("ddf"));
  Session().RootDir = dir.path() + "/";
  host_files.WriteFile(dir.File("cartesv.layout"), SourceFile("sample/data/cartesv.layout"));

  LoggedLetter letter;
  // The digits "00120003" come out in the export as property 12 and unit 3, and a Total of 24125
  // comes out as 241.25.
  letter.UnitCode = PackDigits("00120003");
  letter.LetterDate = PackDigits("20261208");
  letter.RunDate = PackDigits("20261208");
  letter.RunTime = 93015;
  letter.Level = 2;
  letter.Template = "RECCAT2";
  letter.ReceiptCount = 2;
  letter.Total = 24125;
  letter.FirstPage = 1;
  letter.Device = "PDF";
  letter.Operator = "marta";
  letter.ReceiptKeys = ReceiptKeysText(
      {PackDigits("20250105") + PackDigits("0001"), PackDigits("20250201") + PackDigits("0002")});
  // The label copies every value but unit, template and level, so both rows show the same run
  // number, run date, time and receipts.
  LoggedLetter label = letter;
  label.UnitCode = PackDigits("00120004");
  label.Template = "labels";
  label.Level = 1;
  std::vector<LoggedLetter> run{letter, label};
  {
    // The scope closes the log before the export reads its file; the name given here with a
    // backslash is the one whose data the export finds at DADES/CartesV.dat.
    LetterLog log{dir.path() + "/DADES\\CartesV"};
    int32_t number = 0;
    // WriteRun returns 0 on success and stores the run's number, which for this first run is 1, as
    // both exported rows show.
    ASSERT_EQ(log.WriteRun(run, {}, &number), 0);
  }
  std::ostringstream out, err;
  ASSERT_EQ(vakdata::ExportCommand(dir.File("DADES/CartesV.dat"), dir.File("cartesv.layout"), "-",
                                   out, err),
            vakdata::kExitOk)
      << err.str();
  EXPECT_EQ(out.str(),
            "property,unit,letter_date,run,run_date,run_time,level,template,receipts_count,total,"
            "first_page,device,operator,receipts\n"
            "12,3,2026-12-08,1,2026-12-08,93015,2,RECCAT2,2,241.25,1,PDF,marta,"
            "20250105-0001 20250201-0002\n"
            "12,4,2026-12-08,1,2026-12-08,93015,1,labels,2,241.25,1,PDF,marta,"
            "20250105-0001 20250201-0002\n");
  ResetProgramState();
}

}  // namespace
}  // namespace zem::testing
