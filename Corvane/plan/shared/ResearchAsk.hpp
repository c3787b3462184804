#pragma once

#include "VezuveVor/document/Research.hpp"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <set>
#include <vector>

namespace Corvane {

// What the user asks the Producer to research: the topic, the kind and length of the episode, how
// deep to dig, where to look, a guest, the notes already kept with the episode and notes files
// not yet copied into it.
struct ResearchAsk {
  using Format = VezuveVor::Brief::Format;
  using Place = VezuveVor::Brief::Place;

  QString topic;
  Format format = Format::solo;
  int minutes = 30;
  bool deep = true;
  std::set<Place> places{Place::web, Place::papers, Place::news};
  QString guest;
  std::vector<VezuveVor::Note> kept;
  QList<QUrl> files;

  // Appends each file not held yet, in the order given.
  void add(const QList<QUrl>& urls);
  // Takes every entry equal to the file off the list.
  void remove(const QUrl& url);
  // What the research form shows of it: topic, topicBlank, format, minutes, deep, places (as
  // numbers), onlyNotes (the person's own notes are the one place to look), guest, files (the
  // names of the kept notes, then of the files).
  QVariantMap fields() const;
  // The form's edits by number, each ignored when the number names no format, place or file (a
  // kept note, then a file, as `fields` lists them).
  void setFormat(int format);
  void togglePlace(int place);
  void removeAt(int index);
  // A copy with one edit of the form made to it.
  template <class Edit>
  ResearchAsk with(Edit edit) const {
    ResearchAsk next = *this;
    edit(next);
    return next;
  }
  // The research record of this request with the given notes; `files` is not read.
  VezuveVor::Research research(const std::vector<VezuveVor::Note>& notes) const;
  // The brief of this request as it stands, with the kept notes; and the request a brief was made
  // from, with its topic.
  VezuveVor::Brief brief() const;
  static ResearchAsk of(const std::string& topic, const VezuveVor::Brief& brief);

  friend bool operator==(const ResearchAsk&, const ResearchAsk&) = default;
};

}  // namespace Corvane
