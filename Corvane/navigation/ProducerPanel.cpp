#include "ProducerPanel.hpp"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace Corvane {

ProducerPanel::ProducerPanel(QObject* parent)
    : QObject(parent), m_open(QSettings(u"Corvane"_s, u"Corvane"_s).value(u"producer.open"_s, true).toBool()) {}

void ProducerPanel::setOpen(bool open) {
  // Written on every assignment; only a change is told.
  QSettings(u"Corvane"_s, u"Corvane"_s).setValue(u"producer.open"_s, open);
  if (m_open == open) return;
  m_open = open;
  emit openChanged();
}

}  // namespace Corvane

#include "moc_ProducerPanel.cpp"
