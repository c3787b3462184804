#pragma once

#include "ResearchAsk.hpp"

#include "VezuveVor/package/EpisodePackage.hpp"

#include <QList>
#include <QUrl>
#include <expected>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace Corvane {

// The research door's request kept for one show until an episode is made from it, so that the
// page shows it again when it opens next, also after a restart: the request in "request.json"
// and the chosen notes copied into "notes/" of the show's own folder. Blocking file work on a
// few small files. Main thread.
class PendingResearch {
 public:
  explicit PendingResearch(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  // The kept request; none when nothing is kept or the file can't be read. Kept notes whose
  // copies are gone, or that name a file outside the notes folder, are left out.
  std::optional<ResearchAsk> read() const;
  // Keeps the request as it stands: topic, brief, kept notes and the files not copied yet.
  bool write(const ResearchAsk& ask) const;
  // Copies one chosen file into the notes folder.
  std::expected<VezuveVor::Note, std::error_code> keep(const QUrl& file) const;
  // Removes a kept note's copy.
  void forget(const VezuveVor::Note& note) const;
  // Copies the request's kept notes (under the names they were chosen by) and its files into the
  // package's notes folder, all or none.
  std::expected<std::vector<VezuveVor::Note>, std::error_code> copy(const ResearchAsk& ask,
                                                                    const VezuveVor::EpisodePackage& to) const;
  // Nothing kept any more: the request and its notes.
  void clear() const;

 private:
  VezuveVor::EpisodePackage notes() const { return VezuveVor::EpisodePackage{folder_}; }

  std::filesystem::path folder_;
};

}  // namespace Corvane
