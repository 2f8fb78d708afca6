// Transactions, walks over damaged files and files the caller may only read.
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "recman_fixture.h"

namespace recman::testing {
namespace {

constexpr uint16_t kBegin = 19;
constexpr uint16_t kEnd = 20;
constexpr uint16_t kAbort = 21;

std::string Rec(char c) {
  return std::string(1, c) + std::string(9, '.');
}

uint32_t CountRecords(const std::string& path) {
  Client reader;
  if (reader.Open(path) != 0) return UINT32_MAX;
  uint32_t n = 0;
  for (int16_t s = reader.Get(kOpGetFirst, 0); s == 0; s = reader.Step(kOpGetNext)) ++n;
  reader.Close();
  return n;
}

void Sql(const std::string& path, const std::string& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class RecmanSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("f.dat");
    ASSERT_EQ(client_.Create(path_, MakeBlock(10, {{{1, 1, 0}}})), 0);
    ASSERT_EQ(client_.Open(path_), 0);
  }
  void TearDown() override { client_.Call(kOpReset); }
  TempDir dir_;
  std::string path_;
  Client client_;
};

TEST_F(RecmanSafety, TransactionCommitsOrAbortsAsAWhole) {
  struct Case {
    uint16_t ending;
    uint32_t records;
  } cases[] = {{kAbort, 0}, {kEnd, 3}};
  for (const Case& c : cases) {
    client_.Call(kOpReset);
    ASSERT_EQ(client_.Create(path_, MakeBlock(10, {{{1, 1, 0}}}), 0), 0);
    ASSERT_EQ(client_.Open(path_), 0);
    ASSERT_EQ(client_.Call(kBegin), 0);
    EXPECT_EQ(client_.Call(kBegin), 37);  // one at a time
    for (char k : {'a', 'b', 'c'}) ASSERT_EQ(client_.Insert(Rec(k)), 0);
    // A refused write inside the transaction takes back only itself.
    EXPECT_EQ(client_.Insert(Rec('b')), 5);
    EXPECT_EQ(CountRecords(path_), 0u) << "another open sees nothing before the end";
    // The file's counter, kept for the end of the transaction, counts its writes already.
    ASSERT_EQ(client_.Call(kOpStat), 0);
    EXPECT_EQ(ReadU32(client_.data.data() + 6), 3u);
    ASSERT_EQ(client_.Call(c.ending), 0);
    EXPECT_EQ(CountRecords(path_), c.records);
    ASSERT_EQ(client_.Close(), 0);
    ASSERT_EQ(client_.Open(path_), 0);
    ASSERT_EQ(client_.Call(kOpStat), 0);
    EXPECT_EQ(ReadU32(client_.data.data() + 6), c.records) << "the counter as the file keeps it";
    EXPECT_EQ(client_.Call(kEnd), 39);  // none active
    EXPECT_EQ(client_.Call(kAbort), 39);
  }
}

// A file with blank truncation stores records without their trailing blanks and hands them
// back whole; a file whose stored format disagrees with its definition is refused.
TEST_F(RecmanSafety, BlankTruncationStoresLessAndReadsBackWhole) {
  std::vector<uint8_t> block = MakeBlock(10, {{{1, 1, 0}}});
  block[10] = kFileBlankTruncation;
  const std::string path = dir_.File("t.dat");
  ASSERT_EQ(client_.Create(path, block), 0);
  ASSERT_EQ(client_.Open(path), 0);
  struct Case {
    std::string record;
    int stored;  // bytes kept in the file
  } cases[] = {{"a  x      ", 4},
               {std::string("b        \0", 10), 10},
               {"c.........", 10},
               {"d         ", 1},
               {std::string("e") + std::string(8, ' ') + "\xff", 10}};
  for (const Case& c : cases) ASSERT_EQ(client_.Insert(c.record), 0) << c.record;
  ASSERT_EQ(client_.Get(kOpGetEqual, 0, "d"), 0);
  ASSERT_EQ(client_.Update("d   d     "), 0);
  cases[3] = {"d   d     ", 5};
  for (const Case& c : cases) {
    ASSERT_EQ(client_.Get(kOpGetEqual, 0, c.record.substr(0, 1)), 0);
    EXPECT_EQ(client_.Record(), c.record);
  }
  client_.Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* lengths = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT length(data) FROM records ORDER BY k0", -1, &lengths, nullptr),
      SQLITE_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(sqlite3_step(lengths), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(lengths, 0), c.stored) << c.record;
  }
  sqlite3_finalize(lengths);
  sqlite3_close(db);

  // The format says what the records hold: a file whose format and definition disagree (a
  // library that knows only whole records must not read these short) is no file of ours.
  Sql(path, "UPDATE recman_definition SET format = 1");
  EXPECT_NE(client_.Open(path), 0);
  Sql(path_, "UPDATE recman_definition SET format = 2");
  EXPECT_NE(client_.Open(path_), 0);
}

TEST_F(RecmanSafety, WalkOverADamagedFileEnds) {
  // Kinds of damage SQLite's own checks do not see: an index column that disagrees with its
  // record, a stored key definition moved to another byte of the record, and records whose
  // position is none a record can have (0, negative, beyond 32 bits), each on a fresh file.
  const std::string damages[] = {
      "UPDATE records SET k0 = X'627A' WHERE pos = 2",
      "UPDATE recman_definition SET block = substr(block, 1, 16) || X'0200' || "
      "substr(block, 19)",
      "UPDATE records SET pos = 0 WHERE pos = 2", "UPDATE records SET pos = -7 WHERE pos = 2",
      "UPDATE records SET pos = 4294967298 WHERE pos = 2"};
  for (const std::string& damage : damages) {
    SCOPED_TRACE(damage);
    client_.Call(kOpReset);
    ASSERT_EQ(client_.Create(path_, MakeBlock(10, {{{1, 1, 0}}}), 0), 0);
    ASSERT_EQ(client_.Open(path_), 0);
    for (char k : {'a', 'b', 'c'}) ASSERT_EQ(client_.Insert(Rec(k)), 0);
    client_.Call(kOpReset);
    Sql(path_, damage);
    Client reader;
    ASSERT_EQ(reader.Open(path_), 0);
    int16_t status = reader.Get(kOpGetFirst, 0);
    int steps = 0;
    while (status == 0 && steps < 10) {
      status = reader.Step(kOpGetNext);
      ++steps;
    }
    EXPECT_EQ(status, kIoError) << "after " << steps << " steps";
    reader.Close();
  }
}

// Starts `body` in a child process as the user nobody; the child's exit code is the step that
// failed (0: all went well). -1 when there is no such user or it could not start.
template <typename Body>
pid_t StartAsNobody(Body body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(99);
    ::_exit(body());
  }
  return pid;
}

// The step a child of StartAsNobody failed at, once it ended; -1 when privileges could not be
// dropped or it did not end by itself.
int WaitFor(pid_t pid) {
  if (pid < 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) != 99 ? WEXITSTATUS(status) : -1;
}

template <typename Body>
int AsNobody(Body body) {
  return WaitFor(StartAsNobody(body));
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

class RecmanPermissions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0 || ::getpwnam("nobody") == nullptr) {
      GTEST_SKIP() << "needs root and the user nobody to try another account's access";
    }
    dir_ = dir_holder_.File("");
    // Others may pass through the directory but not make files in it.
    ::chmod(dir_.c_str(), 0755);
    path_ = dir_ + "f.dat";
  }
  TempDir dir_holder_;
  Client client_;
  std::string dir_;
  std::string path_;
};

TEST_F(RecmanPermissions, ReaderLeavesNothingThatBlocksTheWriter) {
  ::chmod(dir_.c_str(), 0777);
  const std::string path = path_;
  const int failed = AsNobody([&] {
    Client c;
    if (c.Create(path, MakeBlock(10, {{{1, 1, 0}}})) != 0) return 1;
    if (c.Open(path) != 0 || c.Insert(Rec('a')) != 0 || c.Close() != 0) return 2;
    ::chmod(path.c_str(), 0444);
    if (c.Open(path) != 0 || c.Get(kOpGetFirst, 0) != 0 || c.Close() != 0) return 3;
    if (Exists(path + "-wal") || Exists(path + "-shm")) return 4;
    ::chmod(path.c_str(), 0644);
    if (c.Open(path) != 0 || c.Insert(Rec('b')) != 0 || c.Close() != 0) return 5;
    return 0;
  });
  EXPECT_EQ(failed, 0) << "1 create, 2 first insert, 3 read-only read, 4 files left, "
                          "5 insert after the read";
}

TEST_F(RecmanPermissions, WriterRemovesLogFilesAnotherAccountLeft) {
  ::chmod(dir_.c_str(), 0777);
  const std::string path = path_;
  ASSERT_EQ(AsNobody([&] {
              Client c;
              return c.Create(path, MakeBlock(10, {{{1, 1, 0}}})) == 0 ? 0 : 1;
            }),
            0);
  // What a reader of another account that could not tidy up leaves: files we may not write.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string leftover = path_ + suffix;
    ::close(::open(leftover.c_str(), O_CREAT | O_WRONLY, 0444));
  }
  const int failed = AsNobody([&] {
    Client c;
    if (c.Open(path) != 0) return 1;
    return c.Insert(Rec('a')) == 0 && c.Close() == 0 ? 0 : 2;
  });
  EXPECT_EQ(failed, 0) << "1 open, 2 insert";
}

TEST_F(RecmanPermissions, ReadOnlyFileOfAnotherUserCanBeRead) {
  ASSERT_EQ(client_.Create(path_, MakeBlock(10, {{{1, 1, 0}}})), 0);
  ASSERT_EQ(client_.Open(path_), 0);
  ASSERT_EQ(client_.Insert(Rec('a')), 0);
  ASSERT_EQ(client_.Close(), 0);
  struct stat data {
  }, lock{};
  ASSERT_EQ(::stat(path_.c_str(), &data), 0);
  ASSERT_EQ(::stat((path_ + ".lck").c_str(), &lock), 0);
  EXPECT_EQ(lock.st_mode & 0777, data.st_mode & 0777);
  const std::string path = path_;
  // First with the lock file in place, then in a directory where none can be made.
  for (bool lock_file : {true, false}) {
    if (!lock_file) ::unlink((path_ + ".lck").c_str());
    const int failed = AsNobody([&] {
      Client c;
      if (c.Open(path) != 0) return 1;
      if (c.Get(kOpGetFirst, 0) != 0 || c.Record() != Rec('a')) return 2;
      if (c.Insert(Rec('b')) == 0) return 3;
      return c.Close() == 0 ? 0 : 4;
    });
    EXPECT_EQ(failed, 0) << "lock file " << lock_file
                         << ": 1 open, 2 read, 3 insert allowed, 4 close";
    // Whatever log files are there, the writer left them for such readers: none is the
    // reader's.
    for (const char* suffix : {"-wal", "-shm"}) {
      struct stat log {};
      const bool there = ::stat((path_ + suffix).c_str(), &log) == 0;
      EXPECT_TRUE(!there || log.st_uid == 0) << suffix;
    }
  }
}

// A reader that may not make the log files is refused where they are missing (a file last
// written before writers kept them), and reads once a writer has opened the file again.
TEST_F(RecmanPermissions, ReaderWithoutLogFilesIsRefusedUntilAWriterCame) {
  ASSERT_EQ(client_.Create(path_, MakeBlock(10, {{{1, 1, 0}}})), 0);
  ASSERT_EQ(client_.Open(path_), 0);
  ASSERT_EQ(client_.Insert(Rec('a')), 0);
  ASSERT_EQ(client_.Close(), 0);
  for (const char* suffix : {"-wal", "-shm"}) ::unlink((path_ + suffix).c_str());
  const std::string path = path_;
  const auto read = [&] {
    Client c;
    const int16_t status = c.Open(path);
    if (status == 0 && (c.Get(kOpGetFirst, 0) != 0 || c.Record() != Rec('a'))) return 1;
    return status == 0 ? 0 : status == kPermissionError ? 94 : 2;
  };
  EXPECT_EQ(AsNobody(read), 94);
  ASSERT_EQ(client_.Open(path_), 0);
  ASSERT_EQ(client_.Close(), 0);
  EXPECT_EQ(AsNobody(read), 0);
}

// Record `i` of the file as the writer's `version`-th transaction leaves it: all of its bytes
// tell the version, so a record put together from two versions is seen.
std::string Versioned(int i, int version) {
  char number[16];
  std::snprintf(number, sizeof number, "%09d", version);
  return std::string(1, static_cast<char>('A' + i)) + number +
         std::string(190, static_cast<char>('a' + version % 26));
}

// Another account that may neither write the data file nor make files beside it reads while
// this process writes, opening it before or after the writer's first open. Each transaction
// rewrites every record with its version, so each read finds a whole record of one version,
// never an older one than the read before, and, once the writer is done, the last one.
TEST_F(RecmanPermissions, ReaderOfAnotherAccountFollowsAWriter) {
  constexpr int kRecords = 40;
  constexpr int kVersions = 60;
  for (bool writer_first : {false, true}) {
    SCOPED_TRACE(writer_first ? "writer open first" : "reader open first");
    ::unlink(path_.c_str());
    for (const char* suffix : {"-wal", "-shm", ".lck"}) ::unlink((path_ + suffix).c_str());
    ASSERT_EQ(client_.Create(path_, MakeBlock(200, {{{1, 1, 0}}})), 0);
    ASSERT_EQ(client_.Open(path_), 0);
    for (int i = 0; i < kRecords; ++i) ASSERT_EQ(client_.Insert(Versioned(i, 0)), 0);
    if (!writer_first) {
      ASSERT_EQ(client_.Close(), 0);
    }
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const std::string path = path_;
    const pid_t reader = StartAsNobody([&] {
      ::fcntl(done[0], F_SETFL, O_NONBLOCK);
      Client c;
      const int16_t opened = c.Open(path);
      (void)!::write(ready[1], "r", 1);
      if (opened != 0) return 1;
      int last = 0;
      bool writer_done = false;
      for (bool last_walk = false; !last_walk;) {
        char byte;
        writer_done = writer_done || ::read(done[0], &byte, 1) == 1;
        last_walk = writer_done;
        int seen = 0;
        int16_t s = c.Get(kOpGetFirst, 0);
        for (; s == 0; s = c.Step(kOpGetNext), ++seen) {
          const int version = std::atoi(c.Record().substr(1, 9).c_str());
          if (c.Record() != Versioned(seen, version)) return 3;
          if (version < last) return 4;
          last = version;
        }
        if (s != 9) return 2;
        if (seen != kRecords) return 3;
      }
      return last == kVersions ? 0 : 5;
    });
    ASSERT_GE(reader, 0);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    if (!writer_first) {
      ASSERT_EQ(client_.Open(path_), 0);
    }
    for (int version = 1; version <= kVersions; ++version) {
      // Now and then the writer closes, which lets SQLite fold the log into the data file.
      if (version % 10 == 0) {
        ASSERT_EQ(client_.Close(), 0);
        ASSERT_EQ(client_.Open(path_), 0);
      }
      ASSERT_EQ(client_.Call(kBegin), 0);
      ASSERT_EQ(client_.Get(kOpGetFirst, 0), 0);
      for (int i = 0; i < kRecords; ++i) {
        if (i > 0) {
          ASSERT_EQ(client_.Step(kOpGetNext), 0);
        }
        ASSERT_EQ(client_.Update(Versioned(i, version)), 0);
      }
      ASSERT_EQ(client_.Call(kEnd), 0);
    }
    ASSERT_EQ(client_.Close(), 0);
    ASSERT_EQ(::write(done[1], "d", 1), 1);
    EXPECT_EQ(WaitFor(reader), 0) << "1 open, 2 read failed, 3 a damaged or missing record, "
                                     "4 an older version after a newer one, 5 the last version "
                                     "not seen";
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace recman::testing
