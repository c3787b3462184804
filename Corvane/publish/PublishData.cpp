#include "PublishData.hpp"

#include "EpisodeFolders.hpp"
#include "OpenEpisode.hpp"
#include "Reveal.hpp"
#include "SocialService.hpp"
#include "LibraryTexts.hpp"

#include <QDateTime>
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
      reveal_(reveal ? std::move(reveal) : [](const QUrl& file) { Corvane::Reveal::inFinder({file}); }),
      social_(std::make_unique<PublishSocial>(
          PublishSocial::Seams{[] { return QDateTime::currentSecsSinceEpoch(); }, {}, SocialService::shared(), {}})) {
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

void PublishData::setSocialSeams(PublishSocial::Seams seams) {
  social_->setSeams(std::move(seams));
}

QCoro::Task<> PublishData::publishAndSchedule() {
  co_await social_->publishAndSchedule(socialRelease(), [this] {
    if (state_.kind == Kind::ready && export_) export_();
  });
}

PublishSocial::Release PublishData::socialRelease() const {
  const auto& episode = episode_->episode();
  const QString title = QString::fromStdString(episode.title);
  const auto show = setup_ ? setup_->show() : std::nullopt;
  const auto& cover = episode.packaging.cover;
  const std::string palette = cover ? cover->palette : (show ? show->brand : Brand::standard()).palette.toStdString();
  return {QString::fromStdString(episode.id.value), QString::fromStdString(episode.packaging.notes), episode.release.at,
          title.trimmed().isEmpty() ? LibraryTexts::untitled : title, Palettes::fromRaw(palette).value_or(Palette::midnight)};
}

}  // namespace Corvane

#include "moc_PublishData.cpp"
