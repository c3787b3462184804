#pragma once

#include "VezuveVor/document/Research.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <expected>
#include <system_error>
#include <vector>

namespace Corvane {

// The user's own research material kept inside the episode package, in its "notes" folder,
// each file under a fresh name so that none overwrites another.
struct ResearchNotes {
  // The kinds the file chooser offers, as name filters.
  static QStringList kinds();
  // Copies every file into the package's notes folder (made when missing) and gives one note
  // per file, in order. On a failure the files this call copied are removed again and the error
  // is given. Blocking.
  static std::expected<std::vector<VezuveVor::Note>, std::error_code> add(const QList<QUrl>& files,
                                                                          const VezuveVor::EpisodePackage& package);
};

}  // namespace Corvane
