/*
 * Holds the request shown by the research form and announces its changes. Each edit is made on a
 * copy that goes through setAsk(), which alone assigns ask_ and emits askChanged(). The last idea
 * chosen is remembered beside it and counts only while the topic still matches.
 */
#include "ResearchFormData.hpp"

namespace Corvane {

void ResearchFormData::setAsk(ResearchAsk ask) {
  // An edit that changes nothing, such as an index out of range, emits no signal.
  if (ask_ == ask) return;
  ask_ = std::move(ask);
  Q_EMIT askChanged();
}

std::optional<QString> ResearchFormData::idea() const {
  // Spaces at the ends don't matter, and the idea is returned in its own spelling. idea_ isn't
  // cleared on a mismatch, so typing the topic back makes it count again.
  if (idea_ && idea_->trimmed() == ask_.topic.trimmed()) return idea_;
  return std::nullopt;
}

// Gives the idea at most once: it is forgotten even when the topic no longer matches.
std::optional<QString> ResearchFormData::takeIdea() {
  const auto taken = idea();
  idea_.reset();
  return taken;
}

void ResearchFormData::setTopic(const QString& topic) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.topic = topic; }));
}

void ResearchFormData::setFormat(int format) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.setFormat(format); }));
}

void ResearchFormData::setMinutes(int minutes) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.minutes = minutes; }));
}

void ResearchFormData::setDeep(bool deep) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.deep = deep; }));
}

void ResearchFormData::togglePlace(int place) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.togglePlace(place); }));
}

void ResearchFormData::setGuest(const QString& guest) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.guest = guest; }));
}

void ResearchFormData::removeFile(int index) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.removeAt(index); }));
}

void ResearchFormData::addFiles(const QList<QUrl>& files) {
  setAsk(ask_.with([&](ResearchAsk& a) { a.add(files); }));
}

void ResearchFormData::useIdea(const QString& idea) {
  // Set before the topic, so that a slot run by askChanged() already finds the two matching.
  idea_ = idea;
  setAsk(ask_.with([&](ResearchAsk& a) { a.topic = idea; }));
}

}  // namespace Corvane
