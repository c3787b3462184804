/*
 * Keeps an episode's last render in the studio's settings and reads it back. The record is one
 * compact JSON text under a key made from the episode's id, so a later render replaces the earlier
 * one. Reading it back succeeds only while the episode's moments serialize to the same text and
 * every listed file can be measured.
 */
#include "ClipsData.hpp"
#include "OpenEpisode.hpp"
#include "StudioSettings.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <nlohmann/json.hpp>

namespace Corvane {

namespace {

QString key(const OpenEpisode& episode) {
  return QStringLiteral("clips/rendered/") + QString::fromStdString(episode.episode().id.value);
}

// The moments as the document writes them: a render stands for exactly these.
QString momentsText(const std::vector<VezuveVor::Moment>& moments) {
  nlohmann::json all = nlohmann::json::array();
  for (const auto& moment : moments) all.push_back(moment.toJson());
  return QString::fromStdString(all.dump());
}

}  // namespace

void ClipsData::remember(const Saved& saved) const {
  QJsonArray files;
  for (const auto& file : saved.files) files.append(QString::fromStdString(file.string()));
  const QJsonObject record{{QStringLiteral("moments"), momentsText(renderedMoments_)},
                           {QStringLiteral("files"), files},
                           {QStringLiteral("clips"), saved.clips},
                           {QStringLiteral("folder"), QString::fromStdString(saved.folder.string())}};
  StudioSettings().setValue(key(*episode_), QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

std::optional<ClipsData::Saved> ClipsData::remembered() const {
  const QString text = StudioSettings().value(key(*episode_)).toString();
  if (text.isEmpty()) return std::nullopt;
  // Text that is not JSON gives an empty object, whose missing moments read as an empty string.
  // That never equals momentsText, which is "[]" even for no moments, so the record is dropped.
  const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
  if (record.value(QStringLiteral("moments")).toString() != momentsText(episode_->episode().moments))
    return std::nullopt;
  Saved saved;
  for (const auto& file : record.value(QStringLiteral("files")).toArray()) {
    // Every file is still there, or the render is not shown as saved.
    const std::filesystem::path path = file.toString().toStdString();
    // The error_code overload reports a missing file here instead of throwing. Sizes are not in
    // the record, so bytes is summed afresh.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    saved.bytes += static_cast<std::int64_t>(size);
    saved.files.push_back(path);
  }
  if (saved.files.empty()) return std::nullopt;
  saved.clips = record.value(QStringLiteral("clips")).toInt();
  saved.folder = record.value(QStringLiteral("folder")).toString().toStdString();
  return saved;
}

}  // namespace Corvane
