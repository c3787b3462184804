#pragma once

#include "ProducerData.hpp"

#include <QObject>
#include <QPointer>
#include <QJSEngine>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace Corvane {



// The application's one Producer model as the panel's views and the sidebar's status card reach
// it: installed once at start-up.
class ProducerViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(Corvane::ProducerData* producer READ producer NOTIFY producerChanged)
 public:
  static void install(ProducerData* producer);
  static ProducerViews* create(QQmlEngine*, QJSEngine*);

  ProducerData* producer() const { return producer_; }

 Q_SIGNALS:
  void producerChanged();

 private:
  explicit ProducerViews(QObject* parent = nullptr) : QObject(parent) {}
  static ProducerViews& shared();
  QPointer<ProducerData> producer_;
};

}  // namespace Corvane
