/*
 * Edits the file list of a research request and turns the request into a record that holds no
 * findings yet. Text is trimmed on the way, and the guest is carried over for an interview alone.
 */
#include "ResearchAsk.hpp"

namespace Corvane {

void ResearchAsk::add(const QList<QUrl>& urls) {
  for (const QUrl& url : urls)
    if (!files.contains(url)) files.append(url);
}

void ResearchAsk::remove(const QUrl& url) { files.removeAll(url); }

// The notes come from the caller instead of `kept`, because start() also passes ones it has just
// copied.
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
