/*
 * Builds a new package in a temporary folder beside its final place, then renames it there in one
 * step. The object owns that folder while staging_ is not empty: the destructor removes it unless
 * place() has succeeded or the object was moved from.
 */
#include "VezuveVor/package/NewPackage.hpp"

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>

#include "VezuveVor/package/RunFolders.hpp"

namespace VezuveVor {

namespace fs = std::filesystem;

std::expected<NewPackage, DocumentError> NewPackage::begin(const fs::path& url, const Episode& episode) {
  fs::path libraryPath = url.parent_path();
  // A bare name such as "show" has no parent path, so the current folder is used.
  if (libraryPath.empty()) libraryPath = ".";
  std::string name = url.filename().string();
  if (name.empty() || name == "." || name == "..") return std::unexpected(DocumentError::io(EINVAL));
  std::error_code ignored;
  fs::create_directories(libraryPath, ignored);
  auto library = Folder::open(libraryPath);
  if (!library) return std::unexpected(DocumentError::io(EIO));
  auto staging = RunFolders::make(*library, "new", 0777);
  if (!staging) return std::unexpected(DocumentError::io(EIO));
  // From here on `made` owns the temporary folder, so each early return below also removes it.
  NewPackage made(std::move(*library), *staging, std::move(name), EpisodePackage{libraryPath / *staging});

  auto folder = made.library_.folder(made.staging_);
  if (!folder) return std::unexpected(DocumentError::io(EIO));
  for (const char* inner : {"media", "takes", "peaks"})
    if (!folder->folder(inner, true)) return std::unexpected(DocumentError::io(EIO));
  if (auto written = made.staged_.write(episode); !written) return std::unexpected(written.error());
  return made;
}

NewPackage::NewPackage(NewPackage&& other) noexcept
    : library_(std::move(other.library_)),
      staging_(std::move(other.staging_)),
      name_(std::move(other.name_)),
      staged_(std::move(other.staged_)) {
  // A moved-from string may keep its text, and the old object's destructor would then delete the
  // folder the new one owns.
  other.staging_.clear();
}

NewPackage::~NewPackage() {
  if (!staging_.empty()) RunFolders::remove(library_, staging_);
}

std::expected<EpisodePackage, DocumentError> NewPackage::place() {
  if (staging_.empty()) return std::unexpected(DocumentError::io(EINVAL));
  // Fails with EEXIST rather than replace a package already there; staging_ stays set, so place()
  // can be tried again.
  if (::renameat2(library_.fd(), staging_.c_str(), library_.fd(), name_.c_str(), RENAME_NOREPLACE) != 0)
    return std::unexpected(DocumentError::io(errno));
  staging_.clear();
  library_.sync();
  return EpisodePackage{library_.path() / name_};
}

}  // namespace VezuveVor
