/*
 * Makes a uniquely named folder on construction and removes it with its contents on destruction;
 * failed creation leaves path empty.
 */
#include "AudioFiles.hpp"

#include <cstdlib>
#include <unistd.h>

namespace cvtool_audio {

ScratchFolder::ScratchFolder() {
  std::string t = (std::filesystem::temp_directory_path() / "cvtool-audio-XXXXXX").string();
  if (::mkdtemp(t.data()) != nullptr) path = t;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

}  // namespace cvtool_audio
