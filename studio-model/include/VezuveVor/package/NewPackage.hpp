#pragma once
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "VezuveVor/base/DocumentError.hpp"
#include "VezuveVor/base/Folder.hpp"
#include "VezuveVor/document/Episode.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

namespace VezuveVor {

// A package being made: complete in a hidden run folder of its library (RunFolders, purpose
// "new") with "media", "takes", "peaks" and its document, then moved to its name in one
// renameat2(RENAME_NOREPLACE), so that a package under its name is always whole. Dropped
// before `place`, the staging folder goes with everything in it.
class NewPackage {
 public:
  // Makes the library (the parent of `url`) when missing, then the staging folder.
  static std::expected<NewPackage, DocumentError> begin(const std::filesystem::path& url, const Episode& episode);

  NewPackage(NewPackage&& other) noexcept;
  NewPackage& operator=(NewPackage&&) = delete;
  ~NewPackage();

  // The package in its staging folder: recordings imported into it come along when it is placed.
  const EpisodePackage& staged() const { return staged_; }
  // Moves it to its name; io(EEXIST) when something stands there already.
  std::expected<EpisodePackage, DocumentError> place();

 private:
  NewPackage(Folder library, std::string staging, std::string name, EpisodePackage staged)
      : library_(std::move(library)),
        staging_(std::move(staging)),
        name_(std::move(name)),
        staged_(std::move(staged)) {}

  Folder library_;
  std::string staging_;  // empty once placed or moved from
  std::string name_;
  EpisodePackage staged_;
};

}  // namespace VezuveVor
