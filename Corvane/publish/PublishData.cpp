#include "PublishData.hpp"

#include "EpisodeFolders.hpp"
#include "OpenEpisode.hpp"
#include "Reveal.hpp"

#include <QDir>
#include <QFileInfo>

namespace Corvane {

PublishData::PublishData(std::shared_ptr<OpenEpisode> episode, StudioSetup* setup, std::optional<std::int64_t> number,
                         QString exports, QString movies, std::optional<State> state, Reveal reveal, QObject* parent)
    : QObject(parent),
      episode_(std::move(episode)),
      setup_(setup),
      number_(number),
      exports_(std::move(exports)),
      movies_(std::move(movies)),
      reveal_(reveal ? std::move(reveal) : [](const QUrl& file) { Corvane::Reveal::inFinder({file}); }) {
  if (state) {
    state_ = std::move(*state);
  } else {
    const QString document = QDir(episode_->packagePath()).filePath(QStringLiteral("episode.json"));
    if (isCurrent(folder(), document)) state_ = {Kind::made, folder()};
  }
}

PublishData::~PublishData() = default;

QString PublishData::folder() const {
  const auto show = setup_ ? setup_->show() : std::nullopt;
  const QString title = QString::fromStdString(episode_->episode().title);
  return QDir(QDir(exports_).filePath(EpisodeFolders::show(show))).filePath(EpisodeFolders::episode(number_, title));
}

void PublishData::reveal(const QUrl& file) const { reveal_(file); }

bool PublishData::isCurrent(const QString& folder, const QString& document) {
  const QDateTime written = QFileInfo(document).lastModified();
  if (!written.isValid()) return false;
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  if (files.isEmpty()) return false;
  for (const QFileInfo& file : files) {
    const QDateTime modified = file.lastModified();
    if (!modified.isValid() || modified < written) return false;
  }
  return true;
}

}  // namespace Corvane

#include "moc_PublishData.cpp"
