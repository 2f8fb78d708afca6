// Runs on the sample installation with the letter log: what a first run logs, how a second run
// a day later escalates, the age limit, a run printed again, and the runs that log nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "format/dates.h"
#include "mailing/letter_log.h"
#include "mailing/letter_mailing.h"
#include "mailing/logged_run.h"
#include "mailing/reprint.h"
#include "mailing/run_archive.h"
#include "mailing/run_review.h"
#include "platform/services.h"
#include "recman/btrcall.h"
#include "recman/status.h"
#include "startup/session.h"
#include "support/receipts_file.h"
#include "support/sample_installation.h"
#include "support/sample_root.h"

namespace zem {
namespace {

// Adds a pending receipt of 50.00 dated `date` (packed) to `unit`.
void AddPending(testing::ReceiptsFile& receipts, const std::string& unit, const std::string& date) {
  std::string record = unit + date + PackDigits("0009") + "   ";
  const uint32_t amount = 5000;
  record.append(reinterpret_cast<const char*>(&amount), 4);
  record += "PQuota nova";
  record.resize(40, ' ');
  std::memcpy(receipts.data.data(), record.data(), record.size());
  ASSERT_EQ(receipts.Call(recman::kOpInsert, 40), 0);
}

// A console on which the operator answers every message: after the program discards pending
// keys, one key press arrives.
class AnsweringConsole : public platform::MemoryConsole {
 public:
  void DiscardInput() override {
    MemoryConsole::DiscardInput();
    Push(platform::InputEvent::Key(13));
  }
};

// A file system on which nothing can be put in place (a full disk), for the run's own files.
class FullDisk : public platform::HostFileSystem {
 public:
  class Failing : public platform::OutputFile {
   public:
    bool Write(std::string_view) override { return false; }
    bool Close() override { return false; }
    std::string LastError() const override { return "No space left on device"; }
  };
  std::unique_ptr<platform::OutputFile> OpenReplacement(const std::string& path) override {
    if (path.find("ARXIU") == std::string::npos) return HostFileSystem::OpenReplacement(path);
    return std::make_unique<Failing>();
  }
  // No room for a further name either: the print file is copied, and the copy fails.
  bool HardLink(const std::string&, const std::string&) override { return false; }
};

class LetterLogRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::make_unique<testing::SampleRoot>("zem_letter_log");
    ASSERT_TRUE(root_->built()) << "scripts/make_sample.sh failed (is vakdata built?)";
    installation_ = std::make_unique<testing::SampleInstallation>(root_->path().string());
    ASSERT_EQ(installation_->problem(), "");
    installation_->env.Set("USER", "marta");
    installation_->parameters.TemplateName = "RECCAT";
  }
  void TearDown() override {
    installation_.reset();
    root_.reset();
  }

  LoggedRun Run(
      const char* letter_date,
      const RunPerformer& perform = [](MailingRun& r, LetterLog&) { return r.Run(); }) {
    installation_->parameters.LetterDate = PackDigits(letter_date);
    MailingRun run(installation_->parameters, Resources(), installation_->merge);
    return RunWithLetterLog(run, SessionLetterLog(), perform);
  }
  std::vector<LoggedLetter> Logged(int32_t run) {
    LetterLog log(Session().RootDir + kLetterLogName);
    std::vector<LoggedLetter> letters;
    EXPECT_EQ(log.RunLetters(run, &letters), 0);
    return letters;
  }
  int32_t LastRun() {
    LetterLog log(Session().RootDir + kLetterLogName);
    int32_t run = -1;
    EXPECT_EQ(log.LastRun(&run), 0);
    return run;
  }
  // The session's resources, with the run's problems kept instead of shown.
  MailingResources Resources() {
    MailingResources resources = SessionResources(installation_->letterhead);
    resources.Tell = [this](const std::string& text) { told_.push_back(text); };
    return resources;
  }
  std::string Path(const std::string& relative) { return (root_->path() / relative).string(); }

  std::unique_ptr<testing::SampleRoot> root_;
  std::unique_ptr<testing::SampleInstallation> installation_;
  std::vector<std::string> told_;
};

TEST_F(LetterLogRunTest, EscalatesPrintsAgainAndLogsOnlyWhatReachedTheSpooler) {
  // A first run logs one level-1 letter per unit written, with the print file kept.
  const LoggedRun first = Run("20261208");
  ASSERT_TRUE(first.Report.Succeeded());
  ASSERT_EQ(first.Log.Status, 0) << first.Log.Reason;
  ASSERT_EQ(first.Log.Run, 1);
  const size_t written = first.Report.Units.size();
  ASSERT_GE(written, 3u);
  const std::vector<LoggedLetter> run1 = Logged(1);
  ASSERT_EQ(run1.size(), written);
  for (const LoggedLetter& letter : run1) {
    EXPECT_EQ(letter.Level, 1);
    EXPECT_EQ(letter.Template, "RECCAT");
    EXPECT_EQ(letter.Operator, "marta");
    EXPECT_GT(letter.ReceiptCount, 0);
    EXPECT_FALSE(letter.ReceiptKeys.empty());
  }
  const std::string printed = testing::ReadAll(installation_->PrintFile());
  EXPECT_EQ(testing::ReadAll(Path("ARXIU/1")), printed);

  // A day later one unit has paid and a unit that owed nothing has a new receipt.
  const std::string paid = first.Report.Units.front().Code;
  std::string newcomer;
  {
    std::map<std::string, bool> owed;
    for (const UnitReport& unit : first.Report.Units) owed[unit.Code] = true;
    testing::ReceiptsFile receipts;
    ASSERT_EQ(receipts.Open(Path("DADES/CobramV.dat")), 0);
    // The paid unit's receipts are all collected.
    ASSERT_EQ(receipts.ChangeOutstanding(paid,
                                         [](uint8_t* receipt) {
                                           receipt[17] = 'C';
                                           return true;
                                         }),
              0);
    // The first unit code of the sample not written to: property 1, units 1 to 99.
    for (int number = 1; number < 100 && newcomer.empty(); ++number) {
      const std::string code =
          PackDigits("0001") +
          PackDigits(std::string(4 - std::to_string(number).size(), '0') + std::to_string(number));
      if (!owed.count(code)) newcomer = code;
    }
    ASSERT_FALSE(newcomer.empty());
    AddPending(receipts, newcomer, PackDigits("20261201"));
  }
  // The second run is reviewed first: the review shows each unit's level and last letter, as
  // the run itself then finds them.
  installation_->parameters.TemplateByLevel = true;
  std::map<std::string, ProposalLine> reviewed;
  const LoggedRun second = Run("20261209", [&reviewed](MailingRun& r, LetterLog& log) {
    r.KeepExcluded = true;
    const std::vector<SelectedUnit> units = r.Select();
    std::vector<ProposalLine> lines = ProposalLines(units, r.Exclusions());
    EXPECT_TRUE(AddLetterLog(log, units, lines));
    for (const ProposalLine& line : lines) reviewed[line.Unit] = line;
    return r.Run(UnitsToSend(units, lines));
  });
  ASSERT_EQ(second.Log.Status, 0) << second.Log.Reason;
  ASSERT_EQ(second.Log.Run, 2);
  std::map<std::string, LoggedLetter> run2;
  for (const LoggedLetter& letter : Logged(2)) run2[letter.UnitCode] = letter;
  EXPECT_EQ(run2.count(paid), 0u);
  ASSERT_EQ(run2.count(newcomer), 1u);
  EXPECT_EQ(run2[newcomer].Level, 1);
  EXPECT_EQ(run2[newcomer].Template, "RECCAT");
  EXPECT_EQ(reviewed[newcomer].Level, 1);
  EXPECT_EQ(reviewed[newcomer].LastLetter, "");
  for (const UnitReport& unit : first.Report.Units) {
    if (unit.Code == paid) continue;
    ASSERT_EQ(run2.count(unit.Code), 1u);
    EXPECT_EQ(run2[unit.Code].Level, 2);
    EXPECT_EQ(run2[unit.Code].Template, "SEGCAT");
    EXPECT_EQ(reviewed[unit.Code].Level, 2);
    EXPECT_EQ(reviewed[unit.Code].LastLetter, PackDigits("20261208"));
  }
  EXPECT_EQ(run2.size(), written);  // one paid, one new

  // The age limit: the newcomer's receipt is 8 days old, too young for 30 days.
  installation_->parameters.MinimumAge = 30;
  installation_->parameters.LetterDate = PackDigits("20261209");
  MailingRun aged(installation_->parameters, Resources(), installation_->merge);
  std::vector<std::string> kept;
  for (const SelectedUnit& unit : aged.Select()) kept.push_back(unit.Code);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), newcomer), 0);
  EXPECT_EQ(kept.size(), written - 1);
  installation_->parameters.MinimumAge = 0;

  // Run 1 printed again: the spooler gets its print file byte for byte.
  const size_t spooled = installation_->processes.calls.size();
  const ReprintResult again = ReprintRun(1, Resources(), Session().RootDir);
  EXPECT_TRUE(again.Done) << again.Problem;
  EXPECT_EQ(installation_->processes.calls.size(), spooled + 1);
  EXPECT_EQ(testing::ReadAll(installation_->PrintFile()), printed);
  EXPECT_FALSE(ReprintRun(7, Resources(), Session().RootDir).Done);

  // A spooler that fails, a run that stops half-way (a template that cannot be read) and a
  // disk too full to keep the print file log nothing; the print file stays for the spooler.
  installation_->processes.exit_code = 1;
  const LoggedRun refused_by_spooler = Run("20261210");
  EXPECT_EQ(refused_by_spooler.Log.Run, 0);
  EXPECT_FALSE(refused_by_spooler.LogFailed());
  installation_->processes.exit_code = 0;
  installation_->parameters.TemplateByLevel = false;
  installation_->parameters.TemplateName = "NOSUCH";
  // The template merge tells of the missing template itself; the operator answers.
  AnsweringConsole operator_console;
  platform::Current().console = &operator_console;
  EXPECT_EQ(Run("20261210").Log.Run, 0);
  platform::Current().console = &installation_->host.headless_console;
  installation_->parameters.TemplateName = "RECCAT";
  FullDisk full;
  platform::Current().files = &full;
  const LoggedRun full_disk = Run("20261210");
  platform::Current().files = &installation_->host.files;
  EXPECT_TRUE(full_disk.Report.Succeeded());
  EXPECT_TRUE(full_disk.LogFailed());
  EXPECT_NE(full_disk.Log.Reason.find("No space"), std::string::npos);
  EXPECT_FALSE(testing::ReadAll(installation_->PrintFile()).empty());
  EXPECT_EQ(LastRun(), 2);
}

}  // namespace
}  // namespace zem
