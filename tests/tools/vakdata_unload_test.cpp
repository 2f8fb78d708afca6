// The unload form of the earlier record manager: reading it, and load / unload over real data
// files. (The tool's sources are compiled into this test program by vakdata_test.cpp.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/record_manager.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"
#include "tools/vakdata/commands.h"
#include "tools/vakdata/unload_file.h"

namespace zem::vakdata {
namespace {

using namespace std::string_literals;

// One parse case: the text is parsed with a record length of 4, and it must give exactly these
// records, in this order.
struct GoodUnloadCase {
  const char* name;
  std::string text;
  std::vector<std::string> records;
};

class GoodUnloadTest : public ::testing::TestWithParam<GoodUnloadCase> {};

TEST_P(GoodUnloadTest, GivesTheRecordsByteForByte) {
  std::vector<std::string> records;
  UnloadFault fault;
  // The 4 is the record length every record must declare. On failure, fault.Text() gives the
  // message shown with the assertion.
  ASSERT_TRUE(ParseUnload(GetParam().text, 4, &records, &fault)) << fault.Text();
  EXPECT_EQ(records, GetParam().records);
}

// Both an empty text and a lone Ctrl-Z give no records. A Ctrl-Z after a record ends the input,
// and the bytes after it are ignored. The record bytes are taken by count, so CR LF, Ctrl-Z, NUL
// and commas inside a record stay data; "4,1,\r\n\r\n" gives "1,\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodUnloadTest,
    ::testing::Values(GoodUnloadCase{"Empty", "", {}}, GoodUnloadCase{"OnlyCtrlZ", "\x1a", {}},
                      GoodUnloadCase{"EndOfFileEnds", "4,abcd\r\n4,efgh\r\n", {"abcd", "efgh"}},
                      GoodUnloadCase{"CtrlZEndsAndWhatFollowsIsIgnored",
                                     "4,abcd\r\n\x1a"
                                     "junk",
                                     {"abcd"}},
                      GoodUnloadCase{"AnyByteInsideARecord",
                                     "4,\r\n\x1a\0\r\n4,1,\r\n\r\n"s,
                                     {"\r\n\x1a\0"s, "1,\r\n"}},
                      GoodUnloadCase{"LeadingZerosInTheLength", "0004,abcd\r\n", {"abcd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// record is the 1-based number of the faulty record, offset is the byte where the fault was found,
// and reason_part only has to appear somewhere in the reason.
struct BadUnloadCase {
  const char* name;
  std::string text;
  size_t record;
  size_t offset;
  const char* reason_part;
};

class BadUnloadTest : public ::testing::TestWithParam<BadUnloadCase> {};

TEST_P(BadUnloadTest, IsNamedByRecordAndOffset) {
  std::vector<std::string> records;
  UnloadFault fault;
  ASSERT_FALSE(ParseUnload(GetParam().text, 4, &records, &fault));
  EXPECT_EQ(fault.Record, GetParam().record);
  EXPECT_EQ(fault.Offset, GetParam().offset);
  EXPECT_NE(fault.Reason.find(GetParam().reason_part), std::string::npos) << fault.Reason;
}

// "4,abcd\r\n" is 8 bytes, so a bad length on the second line is reported at 8. A missing CR LF is
// reported at the byte after the data: 6 in the first record, 8 + 6 = 14 in the second. An
// over-long length, or a text ending inside the length, counts as "not a number".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUnloadTest,
    ::testing::Values(BadUnloadCase{"OtherLength", "4,abcd\r\n5,abcde\r\n", 2, 8, "5 bytes"},
                      BadUnloadCase{"NotANumber", "4,abcd\r\nx,abcd\r\n", 2, 8, "not a number"},
                      BadUnloadCase{"NoComma", "4;abcd\r\n", 1, 0, "not a number"},
                      BadUnloadCase{"NoDigitsBeforeTheComma", ",abcd\r\n", 1, 0, "not a number"},
                      BadUnloadCase{"LengthBeyondAnyRecord", "99999999999999999999,a\r\n", 1, 0,
                                    "not a number"},
                      BadUnloadCase{"NoCrLf", "4,abcd\n4,efgh\r\n", 1, 6, "CR LF"},
                      BadUnloadCase{"OnlyCr", "4,abcd\r\n4,efgh\r", 2, 14, "CR LF"},
                      BadUnloadCase{"CutRecord", "4,abcd\r\n4,ef", 2, 8, "cut short: 2 of 4"},
                      BadUnloadCase{"CutInTheLength", "4,abcd\r\n4", 2, 8, "not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- load and unload over real data files ----

class LoadUnloadTest : public ::testing::Test {
 protected:
  // Every test starts from an empty r.dat built from a dictionary of 6-byte records, with key 0
  // over bytes 1-2. The dictionary must be made with "dict" before "create" can use it.
  void SetUp() override {
    platform::Current().files = &host_;
    fakes_.SetRecords(&records_);
    Write("r.keys", "record 6\nkey 0: 1-2\n");
    ASSERT_EQ(Vakdata({"dict", Path("r.keys"), Path("r.xdf")}), kExitOk) << err_.str();
    ASSERT_EQ(Vakdata({"create", Path("r.dat"), Path("r.xdf")}), kExitOk) << err_.str();
  }
  // Output and errors collect in out_ and err_ across calls, so tests that search err_ clear it
  // first.
  int Vakdata(std::vector<std::string> args) { return RunVakdata(args, out_, err_); }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testing::TempDir dir_;
  platform::FakeServices fakes_;  // puts back the services in force afterwards
  platform::HostFileSystem host_;
  // Members are destroyed in reverse order, so records_ goes before host_, which it points to.
  platform::LibraryRecordManager records_{&host_};
  std::ostringstream out_, err_;
};

// Load puts records into key order. Unload writes them by key and ends the file with one Ctrl-Z.
// Loading that unload into a fresh s.dat and unloading again must give the same bytes.
TEST_F(LoadUnloadTest, RoundTripIsByteIdentical) {
  // Out of key order, with CR, LF, Ctrl-Z and NUL bytes inside the records.
  const std::string unload = "6,02\r\n\x1a\0\r\n6,01abcd\r\n6,03\n\n\xff\n\r\n\x1a"s;
  Write("in.unl", unload);
  ASSERT_EQ(Vakdata({"load", Path("r.dat"), Path("in.unl")}), kExitOk) << err_.str();
  ASSERT_EQ(Vakdata({"unload", Path("r.dat"), Path("once.unl")}), kExitOk) << err_.str();
  // The records come back ordered by their first two bytes, 01, 02, 03, and the file ends with one
  // Ctrl-Z.
  EXPECT_EQ(Read("once.unl"), "6,01abcd\r\n6,02\r\n\x1a\0\r\n6,03\n\n\xff\n\r\n\x1a"s);
  ASSERT_EQ(Vakdata({"create", Path("s.dat"), Path("r.xdf")}), kExitOk) << err_.str();
  ASSERT_EQ(Vakdata({"load", Path("s.dat"), Path("once.unl")}), kExitOk) << err_.str();
  ASSERT_EQ(Vakdata({"unload", Path("s.dat"), Path("twice.unl")}), kExitOk) << err_.str();
  EXPECT_EQ(Read("twice.unl"), Read("once.unl"));
}

// A refused load must exit with kExitDataError, name the record and byte offset, and say nothing
// was added. Each line here is 10 bytes, so the bad length in record 2 is at offset 10, and the
// repeated key "01" in record 3 is at offset 20.
TEST_F(LoadUnloadTest, RefusedLoadsAddNothing) {
  struct {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"BadLength", "6,01abcd\r\n5,02abc\r\n", "record 2, byte offset 10:"},
      {"DuplicateKey", "6,01abcd\r\n6,02abcd\r\n6,01efgh\r\n", "record 3, byte offset 20:"},
  };
  for (const auto& c : cases) {
    // Clearing err_ keeps the previous case's message from satisfying this case's search.
    err_.str("");
    Write("bad.unl", c.text);
    EXPECT_EQ(Vakdata({"load", Path("r.dat"), Path("bad.unl")}), kExitDataError) << c.name;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.name << ": " << err_.str();
    EXPECT_NE(err_.str().find("nothing added"), std::string::npos) << c.name;
    // The same r.dat serves every case, so an unload holding only the Ctrl-Z shows that no earlier
    // case left records behind either.
    ASSERT_EQ(Vakdata({"unload", Path("r.dat"), Path("after.unl")}), kExitOk) << err_.str();
    EXPECT_EQ(Read("after.unl"), "\x1a") << c.name;
  }
}

}  // namespace
}  // namespace zem::vakdata
