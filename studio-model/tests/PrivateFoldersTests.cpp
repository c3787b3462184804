#include "VezuveVor/base/PrivateFolders.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace VezuveVor {
namespace {

namespace fs = std::filesystem;

// Every folder made on the way is the user's alone whatever the umask; one that was there keeps its
// mode; a file in the way is refused.
TEST(PrivateFolders, FoldersMadeAreTheUsersAloneWhateverTheUmask) {
  std::string name = (fs::temp_directory_path() / "private-folders-XXXXXX").string();
  ASSERT_TRUE(::mkdtemp(name.data()));
  const fs::path top = name;
  fs::permissions(top, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    const fs::path folder = top / ("mask" + std::to_string(mask)) / "config" / "corvane";
    const auto previous = ::umask(mask);
    const bool made = makePrivateFolders(folder);
    ::umask(previous);
    ASSERT_TRUE(made) << mask;
    for (auto at = folder; at != top; at = at.parent_path())
      EXPECT_EQ(fs::status(at).permissions(), fs::perms::owner_all) << at << " under umask " << mask;
  }
  EXPECT_EQ(fs::status(top).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_TRUE(makePrivateFolders(top / "mask0"));
  ::close(::creat((top / "file").c_str(), 0600));
  EXPECT_FALSE(makePrivateFolders(top / "file" / "below"));
  std::error_code ignored;
  fs::remove_all(top, ignored);
}

}  // namespace
}  // namespace VezuveVor
