#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "mailing/letter_log.h"
#include "platform/program_state.h"
#include "platform/services.h"
#include "startup/session.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace zem::testing {

// A letter log in a temporary installation (its DADES and ddf folders), over the real record
// manager and the host's files.
class LetterLogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    platform::Current().files = &host_files_;
    services_.SetRecords(&library_);
    Session().RootDir = dir_.path() + "/";
    std::filesystem::create_directories(dir_.File("DADES"));
    std::filesystem::create_directories(dir_.File("ddf"));
  }
  void TearDown() override {
    log_.Close();
    ResetProgramState();
  }

  platform::FakeServices services_;
  platform::HostFileSystem host_files_;
  platform::LibraryRecordManager library_{&host_files_};
  TempDir dir_;
  LetterLog log_{dir_.path() + "/DADES\\CartesV"};
};

}  // namespace zem::testing
