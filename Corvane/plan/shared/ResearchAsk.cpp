/*
 * Edits a research request and converts it to and from the brief stored with an episode. Notes
 * already kept and files not yet copied are two lists that the form shows as one, kept notes
 * first, and both fields() and removeAt() depend on that order. of() and brief() carry a request
 * over unchanged, while research() tidies it into the record of one run.
 */
#include "ResearchAsk.hpp"

#include "VezuveVor/base/Blank.hpp"

#include <QFileInfo>
#include <QVariantList>

namespace Corvane {

void ResearchAsk::add(const QList<QUrl>& urls) {
  // The test runs against the growing list, so a file given twice in one call is also added once.
  for (const QUrl& url : urls)
    if (!files.contains(url)) files.append(url);
}

void ResearchAsk::remove(const QUrl& url) { files.removeAll(url); }

QVariantMap ResearchAsk::fields() const {
  QVariantList shownPlaces;
  for (const auto place : places) shownPlaces.append(int(place));
  QStringList names;
  for (const VezuveVor::Note& note : kept) names.append(QString::fromStdString(note.name));
  // Every file adds a name, even an empty one for a URL that isn't local, so that positions in
  // this list stay valid for removeAt().
  for (const QUrl& url : files) names.append(QFileInfo(url.toLocalFile()).fileName());
  return {
      {QStringLiteral("topic"), topic},        {QStringLiteral("topicBlank"), VezuveVor::isBlank(topic.toStdString())},
      {QStringLiteral("format"), int(format)}, {QStringLiteral("minutes"), minutes},
      {QStringLiteral("deep"), deep},          {QStringLiteral("places"), shownPlaces},
      {QStringLiteral("guest"), guest},        {QStringLiteral("files"), names},
      {QStringLiteral("onlyNotes"), places == std::set<Place>{Place::notes}}};
}

void ResearchAsk::setFormat(int value) {
  // The number is cast straight to the enumerator, which relies on the formats being numbered from
  // 0 without gaps. togglePlace() relies on the same for places.
  if (value >= 0 && value < int(VezuveVor::Brief::allFormats.size())) format = Format(value);
}

void ResearchAsk::togglePlace(int value) {
  if (value < 0 || value >= int(VezuveVor::Brief::allPlaces.size())) return;
  const auto which = Place(value);
  // erase() gives the number of entries removed, so 0 means the place was off and is now switched
  // on.
  if (!places.erase(which)) places.insert(which);
}

void ResearchAsk::removeAt(int index) {
  if (index < 0) return;
  if (std::size_t(index) < kept.size()) {
    kept.erase(kept.begin() + index);
    return;
  }
  // Past the kept notes the index counts into `files`: with 2 kept notes, index 3 becomes 1, the
  // second file.
  index -= int(kept.size());
  if (index < files.size()) remove(files[index]);
}

// `files` stays empty, as a brief knows only notes already kept.
ResearchAsk ResearchAsk::of(const std::string& topic, const VezuveVor::Brief& brief) {
  ResearchAsk ask;
  ask.topic = QString::fromStdString(topic);
  ask.format = brief.format;
  ask.minutes = int(brief.minutes);
  ask.deep = brief.deep;
  ask.places = {brief.places.begin(), brief.places.end()};
  ask.guest = QString::fromStdString(brief.guest);
  ask.kept = brief.notes;
  return ask;
}

VezuveVor::Brief ResearchAsk::brief() const {
  VezuveVor::Brief brief = VezuveVor::Brief::standard();
  brief.format = format;
  brief.minutes = minutes;
  brief.deep = deep;
  brief.places = {places.begin(), places.end()};  // in declaration order
  brief.guest = guest.toStdString();
  brief.notes = kept;
  return brief;
}

VezuveVor::Research ResearchAsk::research(const std::vector<VezuveVor::Note>& notes) const {
  VezuveVor::Research record;
  record.topic = topic.trimmed().toStdString();
  record.brief = brief();
  // The notes only when some were kept.
  if (notes.empty()) std::erase(record.brief.places, Place::notes);
  // A guest typed before the format was switched away from interview stays in the request but is
  // left out of the record.
  record.brief.guest = format == Format::interview ? guest.trimmed().toStdString() : std::string();
  record.brief.notes = notes;
  record.read = 0;
  return record;
}

}  // namespace Corvane
