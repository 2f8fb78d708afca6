/*
 * Exercises opening record-manager data files and the helpers around it. These are
 * SplitDataFileName and the path builders, OpenDataFile and OpenDataFileWithin with their lock
 * waits, creating a missing file from its dictionary, endings on failure, report texts in each
 * language, and ParseStat with KeyAndRecordLength. OpenTest preloads the Stat answer read after
 * each open, and AddDictionary places a dictionary file that starts with a length word. The tests
 * then check records_.calls, the fake clock's sleeps, the slot table and the end codes the fixture
 * records.
 */
#include "storage/open_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/file_table.h"
#include "storage_fixture.h"
#include "support/case_name.h"

namespace zem::testing {
namespace {

// ---- Name splitting ----

struct NameCase {
  const char* name;
  const char* directory;
  const char* base;
  const char* extension;
  const char* path;
  const char* dictionary;
};

class SplitNameTest : public StorageTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SplitNameTest, SplitsDirectoryBaseAndExtension) {
  const NameCase& c = GetParam();
  FileNameParts parts = SplitDataFileName(c.name);
  EXPECT_EQ(parts.Directory, c.directory);
  EXPECT_EQ(parts.Base, c.base);
  EXPECT_EQ(parts.Extension, c.extension);
  // The data path keeps a given extension and otherwise appends .dat.
  EXPECT_EQ(DataFilePath(parts), c.path);
  EXPECT_EQ(DictionaryPath(parts), c.dictionary);
}

// The directory runs through the last \, / or :, the base stops at the first dot after it, and the
// extension is the rest, or .dat when there is none. D:\X.Y\ABD shows that a dot inside the
// directory does not count.
INSTANTIATE_TEST_SUITE_P(
    Names, SplitNameTest,
    ::testing::Values(
        NameCase{"DADES\\FinquesV", "DADES\\", "FinquesV", ".dat", "DADES\\FinquesV.dat",
                 "C:\\VAK\\ddf\\FinquesV.xdf"},
        NameCase{"D:\\X.Y\\ABD", "D:\\X.Y\\", "ABD", ".dat", "D:\\X.Y\\ABD.dat",
                 "C:\\VAK\\ddf\\ABD.xdf"},
        NameCase{"DADES\\A.B.Z", "DADES\\", "A", ".B.Z", "DADES\\A.B.Z", "C:\\VAK\\ddf\\A.xdf"},
        NameCase{"C:FILE.DTA", "C:", "FILE", ".DTA", "C:FILE.DTA", "C:\\VAK\\ddf\\FILE.xdf"},
        NameCase{"/srv/vak/dades/cobramv", "/srv/vak/dades/", "cobramv", ".dat",
                 "/srv/vak/dades/cobramv.dat", "C:\\VAK\\ddf\\cobramv.xdf"},
        NameCase{"Textos", "", "Textos", ".dat", "Textos.dat", "C:\\VAK\\ddf\\Textos.xdf"},
        NameCase{"DADES\\", "DADES\\", "", ".dat", "DADES\\.dat", "C:\\VAK\\ddf\\.xdf"}),
    [](const auto& info) { return zem::testing::CaseName(info.index, {info.param.name}); });

// ---- Opening ----

constexpr const char* kRoot = "C:\\VAK\\";

class OpenTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    // This is the Stat answer that every open reads: 30-byte records, key 0 made of segments of 4
    // and 6 bytes, and key 1 made of one binary segment of 2 bytes.
    records_.stat = BuildStat(30, {{{1, 4, 0}, {5, 6, 0}}, {{11, 2, kSegmentBinary}}});
  }
  void AddDictionary(const std::string& base, const std::string& block, int16_t length) {
    std::string bytes;
    // The dictionary file starts with a 16-bit length word, which may differ from the size of the
    // block that follows.
    PutWord(&bytes, 0, static_cast<uint16_t>(length));
    services_.files.AddFile(std::string("/VAK/ddf/") + base + ".xdf", bytes + block);
  }
};

TEST_F(OpenTest, OpensWithOwnerNameAndPath) {
  std::string area;
  EXPECT_EQ(OpenDataFile(506, std::string(kRoot) + "DADES\\FinquesV", &area), 0);
  std::vector<RecordedCall> issued = records_.Issued();
  ASSERT_EQ(issued.size(), 1u);
  const RecordedCall& open = issued[0];
  EXPECT_EQ(open.Operation, kOpOpen);
  // The open sends a 5-byte data field ending in a zero byte, and the full path with .dat as a
  // zero-terminated key.
  EXPECT_EQ(open.DataLength, 5u);
  EXPECT_EQ(open.Data[4], '\0');
  EXPECT_EQ(open.OfferedKey(), "C:\\VAK\\DADES\\FinquesV.dat");
  EXPECT_EQ(open.Key[open.KeyLength], '\0');
  EXPECT_EQ(open.KeyNumber, 0);
  int slot = FindFileSlot(506);
  // The first open takes slot 40, the highest free slot, which FindFileSlot reported as -40 before
  // the open.
  ASSERT_EQ(slot, 40);
  const FileSlot& entry = OpenFiles().Slots[slot];
  EXPECT_EQ(open.PositionBlock, entry.PositionBlock.data());
  EXPECT_EQ(entry.RecordLength, 30);
  // Key 0 is made of segments of 4 and 6 bytes.
  EXPECT_EQ(entry.KeyValue, std::string(10, '\0'));
  EXPECT_EQ(entry.KeyNumber, 0);
  EXPECT_EQ(entry.LockMode, 0);
  EXPECT_EQ(entry.RecordArea, &area);
  // The area is resized to the record length taken from the Stat answer.
  EXPECT_EQ(area.size(), 30u);
  // An empty ended_codes() means the open did not end the program.
  EXPECT_TRUE(ended_codes().empty());
}

TEST_F(OpenTest, FortyFirstOpenIsRefusedAndChangesNothing) {
  std::vector<std::string> areas(41);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(OpenDataFile(static_cast<int16_t>(100 + i), "F" + std::to_string(i), &areas[i]), 0);
  }
  size_t calls = records_.calls.size();
  FileTable before = OpenFiles();
  // With all 40 slots held, the 41st open returns kStatusNoFreeSlot before any call and leaves
  // every slot's id alone.
  EXPECT_EQ(OpenDataFile(60, "DADES\\Textos", &areas[40]), kStatusNoFreeSlot);
  EXPECT_EQ(records_.calls.size(), calls);
  for (int slot = 1; slot <= kMaxOpenFiles; ++slot) {
    EXPECT_EQ(OpenFiles().Slots[slot].Id, before.Slots[slot].Id);
  }
}

TEST_F(OpenTest, OpenIdIsRefusedEvenUnderAnotherName) {
  std::string a, b;
  ASSERT_EQ(OpenDataFile(507, "DADES\\DepartaV", &a), 0);
  size_t calls = records_.calls.size();
  // The id check comes before the name: 507 is refused even under another file name, and the first
  // area stays in the slot.
  EXPECT_EQ(OpenDataFile(507, "DADES\\Other", &b), kStatusAlreadyOpen);
  EXPECT_EQ(records_.calls.size(), calls);
  EXPECT_EQ(OpenFiles().Slots[FindFileSlot(507)].RecordArea, &a);
}

TEST_F(OpenTest, MissingFileIsCreatedFromItsDictionary) {
  std::string block = BuildStat(30, {{{1, 4, 0}, {5, 6, 0}}});
  AddDictionary("A", block, static_cast<int16_t>(block.size()));
  // Status 12 on the first open leads to reading the dictionary, a Create, and a second open. Both
  // later answers are 0.
  records_.answers = {{12, "", 0, ""}, {0, "", 0, ""}, {0, "", 0, ""}};
  std::string area;
  EXPECT_EQ(OpenDataFile(509, "DADES\\A.B.Z", &area), 0);
  std::vector<RecordedCall> issued = records_.Issued();
  ASSERT_EQ(issued.size(), 3u);
  EXPECT_EQ(issued[1].Operation, kOpCreate);
  // Create sends the dictionary block padded with blanks to 1536 bytes, key number -1, and the
  // name as given rather than the .dat path.
  EXPECT_EQ(issued[1].Data, block + std::string(1536 - block.size(), ' '));
  EXPECT_EQ(issued[1].DataLength, 1536u);
  EXPECT_EQ(issued[1].KeyNumber, -1);
  EXPECT_EQ(issued[1].OfferedKey(), "DADES\\A.B.Z");
  EXPECT_EQ(issued[2].Operation, kOpOpen);
  EXPECT_TRUE(ended_codes().empty());
}

TEST_F(OpenTest, OverlongDictionaryIsCutToOneBuffer) {
  std::string block;
  for (int i = 0; i < 2000; ++i) block.push_back(static_cast<char>('a' + i % 26));
  AddDictionary("Big", block, 2000);
  records_.answers = {{12, "", 0, ""}, {0, "", 0, ""}, {0, "", 0, ""}};
  std::string area;
  EXPECT_EQ(OpenDataFile(60, "Big", &area), 0);
  // The length word says 2000, but the Create buffer holds 1536, so only the first 1536 bytes are
  // sent.
  EXPECT_EQ(records_.Issued().at(1).Data, block.substr(0, 1536));
}

TEST_F(OpenTest, LockedFileIsWaitedOutInThreeSecondSteps) {
  records_.answers = {{85, "", 0, ""}, {85, "", 0, ""}, {0, "", 0, ""}};
  std::string area;
  EXPECT_EQ(OpenDataFile(60, "DADES\\Textos", &area), 0);
  // Each 85 on open waits 3000 ms and tries again, so two conflicts give two sleeps before the
  // third open succeeds.
  EXPECT_EQ(services_.clock.sleeps(), (std::vector<int>{3000, 3000}));
  EXPECT_EQ(records_.Issued().size(), 3u);
}

// A bounded wait (a run without a terminal) gives up on a file locked for too long: the
// failure comes back to the caller with the file named, nothing is reported and nothing ends.
struct BoundedOpenCase {
  const char* name;
  int64_t limit_ms;
  std::vector<int16_t> statuses;  // answers to the successive opens
  int16_t expected_status;
  std::vector<int> expected_sleeps;
};

class BoundedOpenTest : public OpenTest, public ::testing::WithParamInterface<BoundedOpenCase> {};

TEST_P(BoundedOpenTest, WaitsNoLongerThanTheLimit) {
  const BoundedOpenCase& c = GetParam();
  for (int16_t status : c.statuses) records_.answers.push_back({status, "", 0, ""});
  records_.answers.push_back({0, "", 0, ""});  // the Stat after a successful open
  std::string area;
  OpenProblem problem;
  EXPECT_EQ(OpenDataFileWithin(60, "DADES\\Textos", &area, LockWait{c.limit_ms}, &problem),
            c.expected_status);
  EXPECT_EQ(services_.clock.sleeps(), c.expected_sleeps);
  EXPECT_TRUE(ended_codes().empty());
  EXPECT_EQ(Windows().WindowDepth, 0);
  if (c.expected_status == 0) {
    EXPECT_TRUE(problem.Message.empty());
    ASSERT_GT(FindFileSlot(60), 0);
    // The limit is stored in the slot, where CallWithLockWait applies it to later conflicts.
    EXPECT_EQ(OpenFiles().Slots[FindFileSlot(60)].Wait.LimitMs, c.limit_ms);
  } else {
    EXPECT_EQ(problem.Message.rfind("FITXER BLOQUEJAT PER UN ALTRE PROC\x90S: ", 0), 0u);
    EXPECT_NE(problem.Message.find("Textos.dat"), std::string::npos);
    EXPECT_FALSE(problem.Unrecoverable);
    // -40 means the id is not in the table and slot 40 is still free.
    EXPECT_EQ(FindFileSlot(60), -40);
  }
}

// With a 5000 ms limit the waits are 3000 and then the 2000 that are left, after which the next 85
// is returned. A zero limit returns the first 85 without sleeping.
INSTANTIATE_TEST_SUITE_P(
    Limits, BoundedOpenTest,
    ::testing::Values(BoundedOpenCase{"GivesUpAtTheLimit", 5000, {85, 85, 85}, 85, {3000, 2000}},
                      BoundedOpenCase{"ZeroGivesUpAtOnce", 0, {85}, 85, {}},
                      BoundedOpenCase{"LockGoneInTime", 5000, {85, 0}, 0, {3000}},
                      BoundedOpenCase{"NeverLocked", 60000, {0}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  std::vector<int16_t> statuses;  // answers to Open, Create, Open ...
  bool with_dictionary;
  int expected_code;
  int16_t reported_status;
};

class OpenFailureTest : public OpenTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailureTest, ReportsAndEnds) {
  const FailureCase& c = GetParam();
  if (c.with_dictionary) AddDictionary("CobramV", "block", 5);
  for (int16_t status : c.statuses) records_.answers.push_back({status, "", 0, ""});
  std::string area;
  int beeps = console_.beeps();
  int16_t status = OpenDataFile(509, "DADES\\CobramV", &area);
  // Each failure ends the program once, with code 255 when no dictionary exists and 0 otherwise.
  // The status that failed is still returned.
  ASSERT_EQ(ended_codes(), std::vector<int>{c.expected_code});
  EXPECT_EQ(status, c.reported_status);
  // The report gives one beep and at least one discard on the fake console, and any window it
  // opened is closed again.
  EXPECT_EQ(console_.beeps(), beeps + 1);
  EXPECT_GE(console_.discards(), 1);
  EXPECT_EQ(Windows().WindowDepth, 0);
  // The record manager was reset before the end, which freed every slot.
  EXPECT_EQ(records_.calls.back().Operation, kOpReset);
  EXPECT_EQ(FindFileSlot(509), -40);
}

// CreateFails returns 59 from the Create. StillMissingAfterCreate gets 12 again from the second
// open and returns it.
INSTANTIATE_TEST_SUITE_P(Failures, OpenFailureTest,
                         ::testing::Values(FailureCase{"OpenDenied", {46}, true, 0, 46},
                                           FailureCase{"OpenForeignStatus", {-7}, true, 0, -7},
                                           FailureCase{"CreateFails", {12, 59}, true, 0, 59},
                                           FailureCase{
                                               "StillMissingAfterCreate", {12, 0, 12}, true, 0, 12},
                                           FailureCase{"NoDictionary", {12}, false, 255, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadDictionaryCase {
  const char* name;
  std::string bytes;
};

class BadDictionaryTest : public OpenTest,
                          public ::testing::WithParamInterface<BadDictionaryCase> {};

TEST_P(BadDictionaryTest, EndsWithCode255) {
  // Each damaged dictionary ends the program with 255 before any Create is sent.
  services_.files.AddFile("/VAK/ddf/Textos.xdf", GetParam().bytes);
  records_.answers = {{12, "", 0, ""}};
  std::string area;
  OpenDataFile(60, "DADES\\Textos", &area);
  EXPECT_EQ(ended_codes(), std::vector<int>{255});
  for (const RecordedCall& call : records_.calls) EXPECT_NE(call.Operation, kOpCreate);
}

// The empty and one-byte files lack a full length word. The other two carry a length word that the
// bytes after it cannot satisfy.
INSTANTIATE_TEST_SUITE_P(Dictionaries, BadDictionaryTest,
                         ::testing::Values(BadDictionaryCase{"Empty", ""},
                                           BadDictionaryCase{"OneByte", "\x05"},
                                           BadDictionaryCase{"Truncated", "\x10\x00short"},
                                           BadDictionaryCase{"NegativeLength", "\x00\x80xyz"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReportCase {
  const char* language;
  const char* unreachable;
  const char* dictionary;
  const char* locked;
};

class ReportTextTest : public StorageTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportTextTest, NamesTheFileInTheLanguage) {
  Session().Language = GetParam().language;
  // Each text names the file as passed, in the session language, with the CAT text for a blank
  // code. The unreachable text adds the status in parentheses.
  EXPECT_EQ(UnreachableFileMessage("C:\\VAK\\DADES\\FinquesV", 46), GetParam().unreachable);
  EXPECT_EQ(UnreadableDictionaryMessage("C:\\VAK\\ddf\\FinquesV.xdf"), GetParam().dictionary);
  EXPECT_EQ(LockedTooLongMessage("/vak/DADES/FinquesV.dat"), GetParam().locked);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, ReportTextTest,
    ::testing::Values(
        ReportCase{"SPA", "NO SE PUEDE ACCEDER AL FICHERO C:\\VAK\\DADES\\FinquesV (46)",
                   "NO SE PUEDE LEER EL DICCIONARIO C:\\VAK\\ddf\\FinquesV.xdf",
                   "FICHERO BLOQUEADO POR OTRO PROCESO: /vak/DADES/FinquesV.dat"},
        ReportCase{"GLG", "NOM SE PODE ACEDER AO FICHEIRO C:\\VAK\\DADES\\FinquesV (46)",
                   "NOM SE PODE LER O DICIONARIO C:\\VAK\\ddf\\FinquesV.xdf",
                   "FICHEIRO BLOQUEADO POR OUTRO PROCESO: /vak/DADES/FinquesV.dat"},
        ReportCase{"OCI", "NON SE P\xe3T ACCEDIR ATH FICH\xd4R C:\\VAK\\DADES\\FinquesV (46)",
                   "NON SE P\xe3T LEGIR ETH DICCIONARI C:\\VAK\\ddf\\FinquesV.xdf",
                   "FICH\xd4R BLOQUEJAT PER UN AUTE PROC\xd4S: /vak/DADES/FinquesV.dat"},
        ReportCase{"   ", "NO ES POT ACCEDIR AL FITXER C:\\VAK\\DADES\\FinquesV (46)",
                   "NO ES POT LLEGIR EL DICCIONARI C:\\VAK\\ddf\\FinquesV.xdf",
                   "FITXER BLOQUEJAT PER UN ALTRE PROC\x90S: /vak/DADES/FinquesV.dat"}),
    [](const auto& info) { return zem::testing::CaseName(info.index, {info.param.language}); });

TEST_F(StorageTest, NegativeStatusIsWrittenWithItsSign) {
  // A negative status keeps its minus sign inside the parentheses.
  EXPECT_EQ(UnreachableFileMessage("X", -3), "NO ES POT ACCEDIR AL FITXER X (-3)");
}

// ---- Stat reading ----

struct KeyLengthCase {
  int16_t key_number;
  int32_t expected;
};

class KeyLengthTest : public OpenTest, public ::testing::WithParamInterface<KeyLengthCase> {};

// The lengths come from the Stat answer read at open: asking again calls nothing.
TEST_P(KeyLengthTest, SumsTheKeysSegmentsOfTheAnswerAtOpen) {
  std::string area;
  ASSERT_EQ(OpenDataFile(60, "T", &area), 0);
  const size_t calls = records_.calls.size();
  for (int again = 0; again < 2; ++again) {
    int32_t key_length = -1, record_length = -1;
    // KeyAndRecordLength reads the lengths from the Stat kept at open. Key 0 sums 4 + 6 = 10, key
    // 1 is 2, and a key number outside the table gives 0.
    KeyAndRecordLength(60, GetParam().key_number, key_length, record_length);
    EXPECT_EQ(key_length, GetParam().expected);
    EXPECT_EQ(record_length, 30);
  }
  // Asking twice sends no further call.
  EXPECT_EQ(records_.calls.size(), calls);
  const RecordedCall& stat = records_.calls.back();
  EXPECT_EQ(stat.Operation, kOpStat);
  EXPECT_EQ(stat.DataLength, 1536u);
  // The Stat call sends a 1536-byte data buffer and a key of 255 blanks.
  EXPECT_EQ(stat.KeyLength, 255);
  EXPECT_EQ(stat.Key.substr(0, 255), std::string(255, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyLengthTest,
    ::testing::Values(KeyLengthCase{0, 10}, KeyLengthCase{1, 2}, KeyLengthCase{2, 0},
                      KeyLengthCase{-1, 0}),
    [](const auto& info) {
      return zem::testing::CaseName(info.index, {"key", std::to_string(info.param.key_number)});
    });

TEST_F(StorageTest, KeyAndRecordLengthOfAClosedFileIsZero) {
  int32_t key_length = 5, record_length = 5;
  // A closed id sets both lengths to 0 and makes no call.
  KeyAndRecordLength(60, 0, key_length, record_length);
  EXPECT_EQ(key_length, 0);
  EXPECT_EQ(record_length, 0);
  EXPECT_TRUE(records_.calls.empty());
}

TEST(ParseStatTest, DamagedAnswersStayWithinTheBuffer) {
  // A key count far beyond the segments present, every segment saying another follows.
  std::string data(1536, '\0');
  // Offset 0 holds a record length of 100, and offset 4 claims 500 keys. Every 16-byte segment
  // entry from offset 16 on has length 1 and the continue flag.
  PutWord(&data, 0, 100);
  PutWord(&data, 4, 500);
  for (size_t offset = 16; offset + 16 <= data.size(); offset += 16) {
    PutWord(&data, offset + 2, 1);
    PutWord(&data, offset + 4, kSegmentContinues);
  }
  FileStat stat = ParseStat(data);
  // Parsing stops at the end of the buffer, so the chained segments make one key of (1536 - 16) /
  // 16 = 95 segments. No table is read, and empty input yields no keys.
  EXPECT_EQ(stat.Keys.size(), 1u);
  EXPECT_EQ(stat.Keys[0].size(), (1536u - 16) / 16);
  EXPECT_TRUE(stat.CollatingTable.empty());
  EXPECT_EQ(ParseStat("").Keys.size(), 0u);
}

TEST(ParseStatTest, ReadsCountsAndCollatingTable) {
  std::string table;
  for (int i = 0; i < 256; ++i) table.push_back(static_cast<char>(255 - i));
  std::string data = BuildStat(64, {{{1, 8, kSegmentAlternate}}, {{49, 8, 0}, {1, 8, 0}}}, table);
  // Byte 6 sets the record count to 7.
  data[6] = 7;
  FileStat stat = ParseStat(data);
  EXPECT_EQ(stat.RecordLength, 64);
  EXPECT_EQ(stat.PageSize, 1024);
  EXPECT_EQ(stat.KeyCount, 2);
  EXPECT_EQ(stat.RecordCount, 7u);
  // Key 1 has two 8-byte segments, so its length is 16.
  EXPECT_EQ(KeyLength(stat, 1), 16);
  // The table follows the 16-byte header and three 16-byte segment entries, one for key 0 and two
  // for key 1: 16 + 48 = 64.
  EXPECT_EQ(stat.CollatingOffset, 16u + 3 * 16);
  EXPECT_EQ(stat.CollatingTable, table);
}

}  // namespace
}  // namespace zem::testing
