#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Corvane {

// Whether the Producer side panel is shown. Kept across runs under the setting "producer.open"
// (shown when it was never set); every change is written at once.
class ProducerPanel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made at start")
  Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY openChanged)
 public:
  explicit ProducerPanel(QObject* parent = nullptr);

  bool isOpen() const { return m_open; }
  void setOpen(bool open);
  Q_INVOKABLE void toggle() { setOpen(!m_open); }

 Q_SIGNALS:
  void openChanged();

 private:
  bool m_open;
};

}  // namespace Corvane
