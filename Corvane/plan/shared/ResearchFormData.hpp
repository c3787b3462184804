#pragma once

// moc cannot parse the standard library's concepts that the research record's header brings.
#ifndef Q_MOC_RUN
#include "ResearchAsk.hpp"
#endif

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace Corvane {

// The research request as the research form edits it: the request itself, the form's edits of it
// and the show's idea the topic was last taken from. The new-episode page's model and the plan's
// research model are both one, each adding what starts the research. Main thread.
class ResearchFormData : public QObject {
  Q_OBJECT
  // The request as the form reads it (`ResearchAsk::fields`).
  Q_PROPERTY(QVariantMap ask READ askFields NOTIFY askChanged)
 public:
  using QObject::QObject;

  const ResearchAsk& ask() const { return ask_; }
  void setAsk(ResearchAsk ask);
  QVariantMap askFields() const { return ask_.fields(); }
  // The idea the topic was taken from, while the topic is still that idea; taking it forgets it.
  std::optional<QString> idea() const;
  std::optional<QString> takeIdea();

  // The form's edits of the request.
  Q_INVOKABLE void setTopic(const QString& topic);
  Q_INVOKABLE void setFormat(int format);
  Q_INVOKABLE void setMinutes(int minutes);
  Q_INVOKABLE void setDeep(bool deep);
  Q_INVOKABLE void togglePlace(int place);
  Q_INVOKABLE void setGuest(const QString& guest);
  // Takes a note off the request, as the form lists them; a host that keeps notes with its
  // episode at once takes it off the episode too.
  Q_INVOKABLE virtual void removeFile(int index);
  // Adds the note files the user chose, each once; a host with an episode keeps them with it.
  Q_INVOKABLE virtual void addFiles(const QList<QUrl>& files);
  // One of the show's ideas becomes the topic.
  Q_INVOKABLE void useIdea(const QString& idea);

 Q_SIGNALS:
  void askChanged();

 private:
  ResearchAsk ask_;
  std::optional<QString> idea_;
};

}  // namespace Corvane
