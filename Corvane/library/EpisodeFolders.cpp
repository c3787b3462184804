/*
 * Derives folder and file names from show and episode data by passing each candidate through
 * ClipRender::fileName, with a fixed text for folders when nothing is left of it.
 */
#include "EpisodeFolders.hpp"

#include "ClipFileName.hpp"
#include "LibraryTexts.hpp"

namespace Corvane::EpisodeFolders {

QString show(const std::optional<StudioSetup::Show>& show) { return EpisodeFolders::show(show ? show->name : QString()); }

QString show(const QString& showName) {
  const QString name = ClipRender::fileName(showName.isEmpty() ? LibraryTexts::noShow : showName);
  // A name with nothing file-safe in it would make the folder the show's parent.
  return name.isEmpty() ? LibraryTexts::noShow : name;
}

QString episode(std::optional<std::int64_t> number, const QString& title) {
  // The number wins over the title: number 12 gives the lead text followed by 12, and the title is
  // read only without a number.
  const QString name = ClipRender::fileName(number ? LibraryTexts::episodeLead + QString::number(*number)
                                                   : (title.isEmpty() ? LibraryTexts::untitled : title));
  return name.isEmpty() ? LibraryTexts::untitled : name;
}

QString sceneVideo() { return ClipRender::fileName(LibraryTexts::sceneVideo) + QStringLiteral(" (9x16).mp4"); }

}  // namespace Corvane::EpisodeFolders
