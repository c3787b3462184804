#include "ProducerPanel.hpp"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace Corvane {

ProducerPanel::ProducerPanel(QObject* parent)
    : QObject(parent), m_open(QSettings().value(u"producer.open"_s, true).toBool())
{
}

void ProducerPanel::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    QSettings().setValue(u"producer.open"_s, open);
    emit openChanged();
}

} // namespace Corvane
