/*
 * Turns a folder name from the command line into a checked package, and makes or takes back output
 * folders. openPackage normalises the name, checks folder and document, and only then sweeps, so a
 * folder that is no package is left alone.
 */
#include "PackageOpening.hpp"

#include <cstdio>
#include <system_error>

#include "CvtoolTexts.hpp"
#include "VezuveVor/package/RunFolders.hpp"

namespace fs = std::filesystem;

namespace cvtool {

fs::path namedFolder(const std::string& given) {
  // Normalising "PKG/." leaves "PKG/", which has no file name; the loop then steps up to "PKG".
  // The root stays as it is.
  fs::path folder = fs::path(given).lexically_normal();
  while (!folder.empty() && !folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

std::optional<VezuveVor::EpisodePackage> openPackage(const std::string& given) {
  VezuveVor::EpisodePackage package{namedFolder(given)};
  std::error_code error;
  if (!fs::is_directory(package.url, error) || !fs::exists(fs::symlink_status(package.document(), error))) {
    std::fprintf(stderr, "cvtool: ");
    std::fprintf(stderr, texts::notAPackage.data(), given.c_str());
    std::fputc('\n', stderr);
    return std::nullopt;
  }
  VezuveVor::RunFolders::sweepPackage(package);
  // Imports into a package work in run folders of its library.
  VezuveVor::RunFolders::sweepLibrary(fs::absolute(package.url).parent_path());
  return package;
}

std::optional<std::vector<fs::path>> makeFolders(const fs::path& folder) {
  std::vector<fs::path> made;
  std::error_code error;
  // Climbs until a folder exists: for a/b/c with only a present, the list becomes a/b, a/b/c.
  for (fs::path at = folder; !at.empty() && !fs::exists(at, error); at = at.parent_path()) {
    made.insert(made.begin(), at);
    if (at == at.parent_path()) break;
  }
  fs::create_directories(folder, error);
  if (error) {
    removeEmpty(made);
    return std::nullopt;
  }
  return made;
}

void removeEmpty(const std::vector<fs::path>& made) {
  std::error_code ignored;
  // Inner folders go first, since a parent is empty only once its child is gone.
  for (auto it = made.rbegin(); it != made.rend(); ++it)
    if (fs::is_empty(*it, ignored)) fs::remove(*it, ignored);
}

}  // namespace cvtool
