#include "VezuveVor/base/PrivateFolders.hpp"

#include <cerrno>
#include <sys/stat.h>

namespace VezuveVor {

bool makePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path made;
  for (const auto& part : folder) {
    made /= part;
    if (made == made.root_path()) continue;
    // The umask can only narrow mkdir's mode: a folder made here is set to exactly 0700.
    if (::mkdir(made.c_str(), 0700) == 0)
      ::chmod(made.c_str(), 0700);
    else if (errno != EEXIST)
      return false;
  }
  std::error_code ignored;
  return std::filesystem::is_directory(folder, ignored);
}

}  // namespace VezuveVor
