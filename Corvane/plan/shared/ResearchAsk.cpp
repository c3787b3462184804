#include "ResearchAsk.hpp"

#include "VezuveVor/base/Blank.hpp"

#include <QFileInfo>
#include <QVariantList>

namespace Corvane {

void ResearchAsk::add(const QList<QUrl>& urls) {
  for (const QUrl& url : urls)
    if (!files.contains(url)) files.append(url);
}

void ResearchAsk::remove(const QUrl& url) { files.removeAll(url); }

QVariantMap ResearchAsk::fields() const {
  QVariantList shownPlaces;
  for (const auto place : places) shownPlaces.append(int(place));
  QStringList names;
  for (const VezuveVor::Note& note : kept) names.append(QString::fromStdString(note.name));
  for (const QUrl& url : files) names.append(QFileInfo(url.toLocalFile()).fileName());
  return {
      {QStringLiteral("topic"), topic},        {QStringLiteral("topicBlank"), VezuveVor::isBlank(topic.toStdString())},
      {QStringLiteral("format"), int(format)}, {QStringLiteral("minutes"), minutes},
      {QStringLiteral("deep"), deep},          {QStringLiteral("places"), shownPlaces},
      {QStringLiteral("guest"), guest},        {QStringLiteral("files"), names},
      {QStringLiteral("onlyNotes"), places == std::set<Place>{Place::notes}}};
}

void ResearchAsk::setFormat(int value) {
  if (value >= 0 && value < int(VezuveVor::Brief::allFormats.size())) format = Format(value);
}

void ResearchAsk::togglePlace(int value) {
  if (value < 0 || value >= int(VezuveVor::Brief::allPlaces.size())) return;
  const auto which = Place(value);
  if (!places.erase(which)) places.insert(which);
}

void ResearchAsk::removeAt(int index) {
  if (index < 0) return;
  if (std::size_t(index) < kept.size()) {
    kept.erase(kept.begin() + index);
    return;
  }
  index -= int(kept.size());
  if (index < files.size()) remove(files[index]);
}

VezuveVor::Research ResearchAsk::research(const std::vector<VezuveVor::Note>& notes) const {
  VezuveVor::Research record;
  record.topic = topic.trimmed().toStdString();
  record.brief.format = format;
  record.brief.minutes = minutes;
  record.brief.deep = deep;
  record.brief.places.clear();
  // In declaration order; the notes only when some were kept.
  for (const Place place : VezuveVor::Brief::allPlaces)
    if (places.contains(place) && (place != Place::notes || !notes.empty())) record.brief.places.push_back(place);
  record.brief.guest = format == Format::interview ? guest.trimmed().toStdString() : std::string();
  record.brief.notes = notes;
  record.read = 0;
  return record;
}

}  // namespace Corvane
