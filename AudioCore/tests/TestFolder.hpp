#pragma once
// A new private folder under the temporary folder, removed with all it holds.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace AudioCoreTesting {

struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "audiocore-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
};

}  // namespace AudioCoreTesting
