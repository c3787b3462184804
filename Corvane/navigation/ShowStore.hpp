#pragma once

#include <QObject>

namespace Corvane {

// What the router reads of the show store: whether it holds a show, and when its list changes.
class ShowStore : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  virtual bool hasShows() const = 0;
 signals:
  void showsChanged();
};

}  // namespace Corvane
