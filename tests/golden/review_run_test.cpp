// Runs that honour the units kept out (DADES\ExclosV) and runs produced from a reviewed
// proposal, on the sample installation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "format/dates.h"
#include "mailing/exclusions.h"
#include "mailing/letter_log.h"
#include "mailing/letter_mailing.h"
#include "mailing/mailing_run.h"
#include "mailing/run_review.h"
#include "startup/session.h"
#include "support/sample_installation.h"
#include "support/sample_root.h"

namespace zem {
namespace {

using testing::ReadAll;

std::vector<std::string> Codes(const RunReport& report) {
  std::vector<std::string> codes;
  for (const UnitReport& unit : report.Units) codes.push_back(UnpackDigits(unit.Code));
  return codes;
}

class ReviewRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { root_ = new testing::SampleRoot("zem_review_run"); }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(root_->built()) << "scripts/make_sample.sh failed (is vakdata built?)";
    installation_ = std::make_unique<testing::SampleInstallation>(root_->path().string(), "1.999");
    ASSERT_EQ(installation_->problem(), "");
    installation_->parameters.TemplateName = "RECCAT";
  }
  void TearDown() override {
    {
      ExclusionFile file(false);
      for (const Exclusion& exclusion : file.All()) file.Remove(exclusion.Unit);
    }
    installation_.reset();
  }

  MailingRun NewRun() {
    return MailingRun(installation_->parameters, SessionResources(installation_->letterhead),
                      installation_->merge);
  }

  static testing::SampleRoot* root_;
  std::unique_ptr<testing::SampleInstallation> installation_;
};

testing::SampleRoot* ReviewRunTest::root_ = nullptr;

// Unit 1.2 is kept out until 10 December 2026: runs dated up to that day leave it out, later
// ones write to it again; a review shows it, marked.
TEST_F(ReviewRunTest, AnExclusionIsHonouredUpToItsEndDate) {
  {
    ExclusionFile file(true);
    ASSERT_EQ(file.Put({PackCode("1.2"), PackDigits("20261210"), "PLA DE PAGAMENT", {}}), 0);
  }

  struct Case {
    const char* date;
    bool honoured;
  };
  for (const Case& c : {Case{"20261209", true}, Case{"20261210", true}, Case{"20261211", false}}) {
    SCOPED_TRACE(c.date);
    installation_->parameters.LetterDate = PackDigits(c.date);
    const std::vector<std::string> codes = Codes(installation_->Run());
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "00010002"), c.honoured ? 0 : 1);

    MailingRun review = NewRun();
    ASSERT_EQ(review.ReadExclusions(), "");
    review.KeepExcluded = true;
    const std::vector<SelectedUnit> units = review.Select();
    const std::vector<ProposalLine> lines = ProposalLines(units, review.Exclusions());
    ASSERT_EQ(lines.size(), codes.size() + (c.honoured ? 1 : 0));
    for (const ProposalLine& line : lines) {
      EXPECT_EQ(line.Excluded, c.honoured && line.Unit == PackCode("1.2"));
    }
  }
}

// A reviewed run with its first two lines left out prints exactly what a run whose range
// starts after those two units prints.
TEST_F(ReviewRunTest, LinesLeftOutPrintAsARangeWithoutThem) {
  MailingRun review = NewRun();
  review.KeepExcluded = true;
  std::vector<SelectedUnit> units = review.Select();
  ASSERT_GT(units.size(), 3u);
  std::vector<ProposalLine> lines = ProposalLines(units, review.Exclusions());
  lines[0].LeftOut = true;
  lines[1].LeftOut = true;
  const std::string third = units[2].Code;
  const RunReport reviewed = review.Run(UnitsToSend(units, lines));
  ASSERT_TRUE(reviewed.Succeeded()) << reviewed.Problem;
  const std::string reviewed_print = ReadAll(installation_->PrintFile());

  installation_->parameters.FirstCode = third;
  const RunReport ranged = installation_->Run();
  EXPECT_EQ(Codes(reviewed), Codes(ranged));
  EXPECT_EQ(reviewed.Units.size(), units.size() - 2);
  // The sample's letter log is empty: every unit is at its first level, with no last letter.
  LetterLog log(Session().RootDir + kLetterLogName);
  ASSERT_TRUE(AddLetterLog(log, units, lines));
  for (const ProposalLine& line : lines) {
    EXPECT_EQ(line.Level, 1);
    EXPECT_TRUE(line.LastLetter.empty());
  }
  EXPECT_TRUE(reviewed_print == ReadAll(installation_->PrintFile()));
}

}  // namespace
}  // namespace zem
