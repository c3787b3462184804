#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace Corvane {

// What the package stage asks of the Producer: whether a turn runs and which, a brief the
// application writes, a request shown as the person's, the panel opened, and the reference
// cover its tool reads. The Producer panel's model implements it.
class PackageProducer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // A turn of the assistant runs.
  virtual bool working() const = 0;
  // The current or last turn.
  virtual std::optional<QUuid> turnID() const = 0;
  // The brain in use can run now.
  virtual bool ready() const = 0;
  virtual void brief(const QString& prompt) = 0;
  virtual void send(const QString& shown, const QString& instruction) = 0;
  virtual void setOpen(bool open) = 0;
  virtual void setCoverReference(const std::optional<QString>& file) = 0;

 Q_SIGNALS:
  // `working` or `turnID` changed.
  void turnChanged();
};

}  // namespace Corvane
