// Where a program finds the installation's shared files: beside its own folder when installed
// (wherever the tree was put), the source tree's sample when run from the build folder.
#include "platform/install_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "zembralo_version.h"

namespace zem::platform {
namespace {

TEST(InstallPathsTest, ShareDirOfAProgram) {
  testing::TempDir tree;
  std::filesystem::create_directories(tree.File("usr/bin"));
  std::filesystem::create_directories(tree.File("usr/share/zembralo"));
  std::filesystem::create_directories(tree.File("opt/bin"));
  HostFileSystem files;
  struct Case {
    std::string program;
    std::string share_dir;
  } cases[] = {
      // Installed, or unpacked under any root.
      {tree.File("usr/bin/vakdata"), tree.File("usr/bin/../share/zembralo")},
      // In the build folder: the source tree's sample installation.
      {std::string(kBuildDir) + "/vakdata", kSourceShareDir},
      // Anywhere else (a copy of the program on its own): none.
      {tree.File("opt/bin/vakdata"), ""},
      {"vakdata", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindShareDir(c.program, files), c.share_dir) << c.program;
  }
}

TEST(InstallPathsTest, ProgramPathNamesThisProgram) {
  const std::string path = ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

}  // namespace
}  // namespace zem::platform
