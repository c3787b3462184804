#pragma once

#include "VezuveVor/document/Research.hpp"
#include "VezuveVor/package/EpisodePackage.hpp"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace Corvane {

// The user's own research material kept inside the episode package, in its "notes" folder,
// each file under a fresh name so that none overwrites another.
struct ResearchNotes {
  // The kinds the file chooser offers, as name filters.
  static QStringList kinds();
  // The chooser's one name filter: "Notes files (*.pdf *.txt …)".
  static QString nameFilter();
  // Copies every file into the package's notes folder (made when missing) and gives one note
  // per file, in order. On a failure the files this call copied are removed again and the error
  // is given. Blocking.
  static std::expected<std::vector<VezuveVor::Note>, std::error_code> add(const QList<QUrl>& files,
                                                                          const VezuveVor::EpisodePackage& package);

  // The plain text of a note file, by its extension lower-cased, through one reader a kind
  // (NoteReaders): PDF, "docx", "doc", RTF ("rtfd" through the "TXT.rtf" of its folder), any
  // other file as text. Nothing when the file can't be read, its reader fails or its text is
  // blank. Blocking: run it off the main thread.
  static std::optional<QString> text(const std::filesystem::path& file);
  // The text of the package's note stored at `file` ("notes/" and its name), opened only beneath
  // the package's notes folder: a path that leads anywhere else (through "..", a link, or outside
  // "notes/") gives nothing, whatever the episode names. Blocking.
  static std::optional<QString> text(const std::string& file, const VezuveVor::EpisodePackage& package);
  // The text of a file's bytes, read as the kind its lower-cased extension names.
  static std::optional<QString> text(std::string_view bytes, const QString& extension);
};

}  // namespace Corvane
