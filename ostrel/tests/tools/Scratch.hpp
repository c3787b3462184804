#pragma once
// A fresh, canonical folder for one test, removed afterwards.
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ostrel::testing {

class Scratch {
 public:
  explicit Scratch(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "ostrel-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (!made) {
      // The base is not writable here (not root): the temporary folder does as well.
      pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
      made = ::mkdtemp(pattern.data());
    }
    root_ = std::filesystem::canonical(made);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }

  // Writes a file below the root, making its folders.
  std::filesystem::path write(const std::string& relative, const std::string& content) const {
    auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path root_;
};

}  // namespace ostrel::testing
