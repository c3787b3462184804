#pragma once

#include "Brain.hpp"

#include <QObject>
#include <QStringList>
#include <optional>

namespace Corvane {

class DeskEpisode;
class Library;

// What the command palette reads of the Producer and asks of it: the shared library, the open
// episode its panel shows (none unless the window shows that episode), its suggested questions
// for where the user is, the brain that will answer; opening its panel and sending it a question.
class PaletteProducer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual Library* library() const = 0;
  virtual DeskEpisode* shownEpisode() const = 0;
  virtual QStringList suggestions() const = 0;
  // The brain that will answer, or none while no brain is ready.
  virtual std::optional<Brain> answering() const = 0;
  virtual void setOpen(bool open) = 0;
  // Ignores an empty message and one sent while a turn runs.
  virtual void send(const QString& message, const QString& telling) = 0;

 Q_SIGNALS:
  // The shown episode, its document, the suggestions or the brain changed.
  void changed();
};

}  // namespace Corvane
