// Every test process keeps the application's defaults in a configuration folder of its own, gone
// when it ends, never in the user's.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

struct PrivateConfig {
  std::string folder;
  PrivateConfig() {
    std::string name = (std::filesystem::temp_directory_path() / "tandry-config-XXXXXX").string();
    if (::mkdtemp(name.data())) {
      folder = name;
      ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
  }
  ~PrivateConfig() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const PrivateConfig privateConfig;

}  // namespace
