/*
 * Gives QML one process-wide object through which it reaches the producer that install sets.
 */
#include "ProducerViews.hpp"

#include "ProducerData.hpp"

#include <QJSEngine>
#include <QQmlEngine>

namespace Corvane {

ProducerViews& ProducerViews::shared() {
  static ProducerViews* one = new ProducerViews;
  return *one;
}

void ProducerViews::install(ProducerData* producer) {
  ProducerViews& views = shared();
  if (views.producer_ == producer) return;
  views.producer_ = producer;
  Q_EMIT views.producerChanged();
}

ProducerViews* ProducerViews::create(QQmlEngine*, QJSEngine*) {
  ProducerViews* views = &shared();
  // Without this the QML engine could delete the shared object, which install still uses.
  QJSEngine::setObjectOwnership(views, QJSEngine::CppOwnership);
  return views;
}

}  // namespace Corvane

#include "moc_ProducerViews.cpp"
