// The letter log: its records, and runs written to and read from a log over the real record
// manager in a temporary directory.

#include "mailing/letter_log.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>
#include <vector>

#include "format/dates.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "support/fake_services.h"
#include "support/letter_log_fixture.h"

namespace zem::testing {
namespace {

// Dates are packed with the same digit packing as unit codes, so a test date compares byte for
// byte with the date a decoded record gives back.
std::string Date(const char* digits) {
  return PackDigits(digits);
}

// A receipt key after the unit code: packed date and 4-digit sequence number.
std::string ReceiptKey(const char* date, const char* sequence) {
  // The two packed parts are joined with no separator; the dash in the listed form "20250105-1000"
  // is added by ReceiptKeysText, not here.
  return PackDigits(date) + PackDigits(sequence);
}

// Every field but Run and Level gets a fixed value, so two calls with the same arguments give
// equal letters; the round-trip cases rely on this to build the expected letter the same way as
// the one written.
LoggedLetter Letter(const char* unit, const char* letter_date, const char* kind = "RECCAT") {
  LoggedLetter letter;
  letter.UnitCode = PackDigits(unit);
  letter.LetterDate = Date(letter_date);
  letter.RunDate = Date("20261208");
  letter.RunTime = 93015;
  letter.Template = kind;
  letter.ReceiptCount = 2;
  letter.Total = 24125;
  letter.FirstPage = 3;
  letter.Device = "PDF";
  letter.Operator = "marta";
  // The letter holds the text that ReceiptKeysText makes from its keys, not the list of keys.
  letter.ReceiptKeys = ReceiptKeysText({ReceiptKey("20250105", "0001")});
  return letter;
}

// The expected letter differs from the written one only in the fields that encoding cuts or
// clamps.
struct RecordCase {
  const char* name;
  LoggedLetter letter;
  LoggedLetter expected;  // what reading the record back gives
};

class RecordRoundTrip : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordRoundTrip, ReadsBackWhatFits) {
  const RecordCase& c = GetParam();
  const std::string record = EncodeLogRecord(c.letter);
  // A record always has the fixed length kLogRecordLength, whatever its texts hold; checking this
  // first keeps a short record from being decoded.
  ASSERT_EQ(record.size(), kLogRecordLength);
  const LoggedLetter got = DecodeLogRecord(record);
  EXPECT_EQ(got.UnitCode, c.expected.UnitCode);
  EXPECT_EQ(got.LetterDate, c.expected.LetterDate);
  EXPECT_EQ(got.Run, c.expected.Run);
  EXPECT_EQ(got.RunTime, c.expected.RunTime);
  EXPECT_EQ(got.Level, c.expected.Level);
  EXPECT_EQ(got.Template, c.expected.Template);
  EXPECT_EQ(got.ReceiptCount, c.expected.ReceiptCount);
  EXPECT_EQ(got.Total, c.expected.Total);
  EXPECT_EQ(got.FirstPage, c.expected.FirstPage);
  EXPECT_EQ(got.Device, c.expected.Device);
  EXPECT_EQ(got.Operator, c.expected.Operator);
  EXPECT_EQ(got.ReceiptKeys, c.expected.ReceiptKeys);
}

// The letter is taken by value, so the change is made to a copy; the lambdas below capture nothing
// and so convert to this function pointer.
LoggedLetter Changed(LoggedLetter letter, void (*change)(LoggedLetter&)) {
  change(letter);
  return letter;
}

INSTANTIATE_TEST_SUITE_P(
    LetterLog, RecordRoundTrip,
    ::testing::Values(
        RecordCase{"Plain", Letter("00120003", "20261208"), Letter("00120003", "20261208")},
        RecordCase{
            "CreditTotal",
            Changed(Letter("00010001", "20261208"), [](LoggedLetter& l) { l.Total = -1050; }),
            Changed(Letter("00010001", "20261208"), [](LoggedLetter& l) { l.Total = -1050; })},
        RecordCase{"LongTextsCut",
                   Changed(Letter("00010001", "20261208"),
                           [](LoggedLetter& l) {
                             // Device is kept to its first 20 characters:
                             // "a-printer-queue-with-a-long-name" reads back as
                             // "a-printer-queue-with".
                             l.Device = "a-printer-queue-with-a-long-name";
                             // Operator is also cut to 20 characters, so 25 'o' characters read
                             // back as 20.
                             l.Operator = std::string(25, 'o');
                           }),
                   Changed(Letter("00010001", "20261208"),
                           [](LoggedLetter& l) {
                             l.Device = "a-printer-queue-with";
                             l.Operator = std::string(20, 'o');
                           })},
        RecordCase{"NumbersClamped",
                   Changed(Letter("00010001", "20261208"),
                           [](LoggedLetter& l) {
                             // Level above 99, Run above eight digits and a negative FirstPage are
                             // clamped to 99, 99999999 and 0.
                             l.Level = 120;
                             l.Run = 123456789;
                             l.FirstPage = -4;
                           }),
                   Changed(Letter("00010001", "20261208"),
                           [](LoggedLetter& l) {
                             l.Level = 99;
                             l.Run = 99999999;
                             l.FirstPage = 0;
                           })}),
    [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// The case holds how many keys to list, how the text must begin and its exact length.
struct KeysCase {
  const char* name;
  int receipts;
  std::string expected_start;
  size_t expected_length;
};

class ReceiptKeys : public ::testing::TestWithParam<KeysCase> {};

// Keys are numbered from 1000 so that each sequence number has four digits.
TEST_P(ReceiptKeys, ListedWhileTheyFitElseDigested) {
  const KeysCase& c = GetParam();
  std::vector<std::string> keys;
  for (int i = 0; i < c.receipts; ++i) {
    keys.push_back(ReceiptKey("20250105", std::to_string(1000 + i).c_str()));
  }
  const std::string text = ReceiptKeysText(keys);
  EXPECT_EQ(text.substr(0, c.expected_start.size()), c.expected_start);
  EXPECT_EQ(text.size(), c.expected_length);
  EXPECT_LE(text.size(), kLogReceiptKeysLength);
}

// A listed key takes 13 characters, and keys are parted by one space, so n keys take 14n-1
// characters: 50 keys take 699 and fit, while 51 would take 713 and are replaced by "DIGEST " and
// 16 more characters, 23 in all. These cases hold only if kLogReceiptKeysLength is at least 699
// and below 713.
INSTANTIATE_TEST_SUITE_P(
    LetterLog, ReceiptKeys,
    ::testing::Values(KeysCase{"None", 0, "", 0}, KeysCase{"One", 1, "20250105-1000", 13},
                      KeysCase{"Two", 2, "20250105-1000 20250105-1001", 27},
                      KeysCase{"AsManyAsFit", 50, "20250105-1000 ", 50 * 14 - 1},
                      KeysCase{"OneTooMany", 51, "DIGEST ", 23}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return info.param.name; });

// Sixty keys are past the fifty that fit, so all three texts are digests. The digest must change
// when two keys swap places or when the last key changes, and it must come out the same for the
// same list.
TEST(LetterLogDigest, DependsOnEveryKeyAndTheirOrder) {
  std::vector<std::string> keys;
  for (int i = 0; i < 60; ++i)
    keys.push_back(ReceiptKey("20250105", std::to_string(1000 + i).c_str()));
  std::vector<std::string> swapped = keys;
  std::swap(swapped[3], swapped[4]);
  std::vector<std::string> changed = keys;
  changed[59] = ReceiptKey("20250106", "1059");
  EXPECT_NE(ReceiptKeysText(keys), ReceiptKeysText(swapped));
  EXPECT_NE(ReceiptKeysText(keys), ReceiptKeysText(changed));
  EXPECT_EQ(ReceiptKeysText(keys), ReceiptKeysText(keys));
}

// A log in a temporary installation, over the real record manager.
class LogFileTest : public LetterLogFixture {
 protected:
  // All letters of a run share one letter date; no run number is set here, because WriteRun gives
  // the number.
  std::vector<LoggedLetter> Run(const char* letter_date, std::vector<const char*> units) {
    std::vector<LoggedLetter> letters;
    for (const char* unit : units) letters.push_back(Letter(unit, letter_date));
    return letters;
  }
};

// On a fresh directory Open makes DADES/CartesV.dat. LastRun on the empty log succeeds with 0, so
// the first run written gets number 1.
TEST_F(LogFileTest, FirstUseMakesTheFileWithoutADictionary) {
  ASSERT_EQ(log_.Open(), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.File("DADES/CartesV.dat")));
  int32_t last = -1;
  EXPECT_EQ(log_.LastRun(&last), 0);
  EXPECT_EQ(last, 0);
}

TEST_F(LogFileTest, RunsTakeConsecutiveNumbersAndAUnitsHistoryComesInDateOrder) {
  std::vector<LoggedLetter> first = Run("20261208", {"00010001", "00010002"});
  std::vector<LoggedLetter> second = Run("20261209", {"00010001"});
  std::vector<LoggedLetter> empty;
  int32_t run = 0;
  ASSERT_EQ(log_.WriteRun(first, {}, &run), 0);
  EXPECT_EQ(run, 1);
  ASSERT_EQ(log_.WriteRun(second, {}, &run), 0);
  EXPECT_EQ(run, 2);
  // An empty run succeeds but reports run 0.
  ASSERT_EQ(log_.WriteRun(empty, {}, &run), 0);
  EXPECT_EQ(run, 0);

  std::vector<LoggedLetter> history;
  ASSERT_EQ(log_.UnitHistory(PackDigits("00010001"), &history), 0);
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].Run, 1);
  EXPECT_EQ(history[1].Run, 2);
  EXPECT_EQ(history[1].LetterDate, Date("20261209"));
  // The same vector is passed again after it held two letters; it must come back empty, so
  // UnitHistory replaces its contents rather than adding to them.
  ASSERT_EQ(log_.UnitHistory(PackDigits("00010003"), &history), 0);
  EXPECT_TRUE(history.empty());
  ASSERT_EQ(log_.RunLetters(1, &history), 0);
  EXPECT_EQ(history.size(), 2u);
}

// Histories asked one unit after another, as a run walks them (mostly in code order): the
// units between two that have records need no lookup, the unit a lookup lands on is read on
// from there, and yet every answer is the log's, also after the log was read or written
// elsewhere in between.
TEST_F(LogFileTest, UnitHistoriesInAnyOrderAndAfterAWrite) {
  // Run 1 logs 00010002, 00010005 and 00010009; run 2 logs 00010009 again, so that unit has two
  // letters.
  std::vector<LoggedLetter> first = Run("20261208", {"00010002", "00010005", "00010009"});
  int32_t run = 0;
  ASSERT_EQ(log_.WriteRun(first, {}, &run), 0);
  std::vector<LoggedLetter> second = Run("20261209", {"00010009"});
  ASSERT_EQ(log_.WriteRun(second, {}, &run), 0);
  struct Ask {
    const char* unit;
    size_t letters;
    const char* logged_before = nullptr;  // a unit logged in a further run before asking
    bool read_before = false;             // the log read along the run key before asking
  };
  // The asks pass units with and without records, go backwards (00010005 after 00020001), reach
  // past every logged unit (00030001), and log a unit just before asking for it: 00010004 answers
  // 1 only because run 3 wrote it first.
  const Ask asks[] = {{"00010001", 0}, {"00010002", 1},
                      {"00010003", 0}, {"00010004", 1, "00010004"},
                      {"00010005", 1}, {"00010007", 0},
                      {"00010009", 2}, {"00020001", 0},
                      {"00010005", 1}, {"00010002", 1},
                      {"00010006", 0}, {"00030001", 1, "00030001"},
                      {"00010001", 0}, {"00010002", 1, nullptr, true},
                      {"00010004", 1}, {"00010005", 1, nullptr, true}};
  for (const Ask& ask : asks) {
    if (ask.logged_before != nullptr) {
      std::vector<LoggedLetter> more = Run("20261210", {ask.logged_before});
      ASSERT_EQ(log_.WriteRun(more, {}, &run), 0);
    }
    if (ask.read_before) {
      int32_t last = 0;
      ASSERT_EQ(log_.LastRun(&last), 0);
      std::vector<LoggedLetter> letters;
      ASSERT_EQ(log_.RunLetters(1, &letters), 0);
    }
    std::vector<LoggedLetter> history;
    ASSERT_EQ(log_.UnitHistory(PackDigits(ask.unit), &history), 0);
    EXPECT_EQ(history.size(), ask.letters) << ask.unit;
    // Every letter returned must belong to the unit asked, so a lookup that lands on a
    // neighbouring unit's record must not include it.
    for (const LoggedLetter& letter : history) EXPECT_EQ(letter.UnitCode, PackDigits(ask.unit));
  }
}

// Every way a run's log can fail takes the whole run back: nothing of it is logged, its number
// is not used up, and the output kept for it (if any) is dropped again.
struct FailedRunCase {
  // keep_answer is what the keeper answers when asked to keep the run's output; expected_status is
  // what WriteRun must return.
  const char* name;
  std::vector<const char*> units;
  bool keep_answer;
  int16_t expected_status;
};

class FailedRun : public LogFileTest, public ::testing::WithParamInterface<FailedRunCase> {};

TEST_P(FailedRun, LogsNothing) {
  const FailedRunCase& c = GetParam();
  // Run 1 is logged first, so after the failure LastRun must still be 1 and run 2 must hold
  // nothing.
  std::vector<LoggedLetter> before = Run("20261208", {"00010001"});
  int32_t run = 0;
  ASSERT_EQ(log_.WriteRun(before, {}, &run), 0);

  std::vector<int32_t> kept;
  // The first function is called with the run number and answers whether the output is kept; the
  // second, empty here, is called with the number when the output is dropped, as the full-disk
  // test checks.
  RunOutputKeeper keeper{[&](int32_t number) {
                           kept.push_back(number);
                           return c.keep_answer;
                         },
                         {}};
  std::vector<LoggedLetter> letters = Run("20261209", c.units);
  EXPECT_EQ(log_.WriteRun(letters, keeper, &run), c.expected_status);
  // A failed run reports 0 as its number.
  EXPECT_EQ(run, 0);
  std::vector<LoggedLetter> logged;
  ASSERT_EQ(log_.RunLetters(2, &logged), 0);
  EXPECT_TRUE(logged.empty());
  int32_t last = 0;
  ASSERT_EQ(log_.LastRun(&last), 0);
  EXPECT_EQ(last, 1);
}

// In OutputNotKept the keeper refuses, so WriteRun returns kStatusOutputNotKept. In RefusedWrite
// the third letter repeats the first letter's unit, WriteRun returns status 5, and the two letters
// written before it must be taken back as well.
INSTANTIATE_TEST_SUITE_P(
    LetterLog, FailedRun,
    ::testing::Values(
        FailedRunCase{"OutputNotKept", {"00010001", "00010002"}, false, kStatusOutputNotKept},
        // A unit twice in one run is refused by key 1 half-way through.
        FailedRunCase{"RefusedWrite", {"00010002", "00010003", "00010002"}, true, 5}),
    [](const ::testing::TestParamInfo<FailedRunCase>& info) { return info.param.name; });

// The disk fills up while a run is logged (a small memory file system, where one can be
// mounted): the write is refused and taken back, the run before it stays whole (also for the
// next program that opens the log), and the output kept for the run is dropped again.
TEST_F(LogFileTest, AFullDiskWhileLoggingLogsNothing) {
  const std::string small = dir_.File("small");
  std::filesystem::create_directories(small);
  // Mounting needs privileges the test may not have, so the test is skipped when the mount fails
  // rather than failing.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=160k") != 0) {
    GTEST_SKIP() << "no small tmpfs could be mounted";
  }
  // The unmount is in a destructor, so it also happens when an ASSERT leaves the test early; it is
  // set up only after the mount succeeded.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{small};
  std::filesystem::create_directories(small + "/DADES");
  {
    // The log is given the directory, then a backslash before the name CartesV, the same path form
    // used for the unreachable log below.
    LetterLog log{small + "/DADES\\CartesV"};
    std::vector<LoggedLetter> first = Run("20261208", {"00010001"});
    int32_t run = 0;
    // The first run is logged while the file system still has room.
    ASSERT_EQ(log.WriteRun(first, {}, &run), 0);
    std::vector<std::string> digits;
    // "0002" plus the last four digits of 10000+unit gives 00020001 up to 00022000: 2000 distinct
    // unit codes.
    for (int unit = 1; unit <= 2000; ++unit)
      digits.push_back("0002" + std::to_string(10000 + unit).substr(1));
    std::vector<const char*> units;
    // The pointers stay valid because digits is not changed after this.
    for (const std::string& code : digits) units.push_back(code.c_str());
    std::vector<LoggedLetter> letters = Run("20261209", units);
    // With at least 300 bytes of keys in each of 2000 letters, the run needs more than 600,000
    // bytes, far beyond the 160k file system.
    for (LoggedLetter& letter : letters) letter.ReceiptKeys = std::string(300, '7');
    std::vector<int32_t> kept;
    std::vector<int32_t> dropped;
    const RunOutputKeeper keeper{[&kept](int32_t number) {
                                   kept.push_back(number);
                                   return true;
                                 },
                                 [&dropped](int32_t number) { dropped.push_back(number); }};
    const int16_t status = log.WriteRun(letters, keeper, &run);
    EXPECT_NE(status, 0);
    EXPECT_EQ(run, 0);
    int32_t last = 0;
    EXPECT_EQ(log.LastRun(&last), 0);
    EXPECT_EQ(last, 1);
    std::vector<LoggedLetter> logged;
    EXPECT_EQ(log.RunLetters(1, &logged), 0);
    EXPECT_EQ(logged.size(), 1u);
    // Each run number the keeper was asked to keep must be dropped again, in the same order.
    EXPECT_EQ(dropped, kept);
  }
  // Opened afresh, the log still holds the run before, whole.
  LetterLog again{small + "/DADES\\CartesV"};
  std::vector<LoggedLetter> logged;
  EXPECT_EQ(again.RunLetters(1, &logged), 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].UnitCode, PackDigits("00010001"));
  again.Close();
}

TEST_F(LogFileTest, AnUnreachableLogIsReportedNotFatal) {
  // NOWHERE is never created, so the log cannot be opened; WriteRun must return a nonzero status
  // and leave the run number 0, and the program goes on.
  LetterLog log{dir_.path() + "/NOWHERE/DADES\\CartesV"};
  std::vector<LoggedLetter> letters = Run("20261208", {"00010001"});
  int32_t run = 0;
  EXPECT_NE(log.WriteRun(letters, {}, &run), 0);
  EXPECT_EQ(run, 0);
}

}  // namespace
}  // namespace zem::testing
