#include "ProducerPanel.hpp"
#include "StudioSettings.hpp"


using namespace Qt::StringLiterals;

namespace Corvane {

ProducerPanel::ProducerPanel(QObject* parent)
    : QObject(parent), m_open(StudioSettings().value(u"producer.open"_s, true).toBool()) {}

void ProducerPanel::setOpen(bool open) {
  // Written on every assignment; only a change is told.
  StudioSettings().setValue(u"producer.open"_s, open);
  if (m_open == open) return;
  m_open = open;
  Q_EMIT openChanged();
}

}  // namespace Corvane

#include "moc_ProducerPanel.cpp"
