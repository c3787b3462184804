#pragma once

#include "SidebarItem.hpp"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>

namespace Corvane {

class AppRouter;
class Agents;
class Library;
struct LibrarySummary;

// The sidebar: the studio's fixed places, up to four episodes of the current show (and "All
// episodes" past four), the current show's name and the Producer card. It holds nothing of its
// own: every list is made afresh from the router and the library when read.
class SidebarData : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* router READ router WRITE setRouter NOTIFY changed)
  Q_PROPERTY(QObject* library READ library WRITE setLibrary NOTIFY changed)
  Q_PROPERTY(QObject* agents READ agents WRITE setAgents NOTIFY changed)
  Q_PROPERTY(QVariantList placeRows READ placeRows NOTIFY changed)
  Q_PROPERTY(QVariantList episodeRows READ episodeRows NOTIFY changed)
  Q_PROPERTY(QString showName READ showName NOTIFY changed)
  Q_PROPERTY(QString heading READ heading CONSTANT)
  Q_PROPERTY(QString producerTitle READ producerTitle CONSTANT)
 public:
  using Clock = std::function<std::int64_t()>;  // whole seconds since 1970

  explicit SidebarData(QObject* parent = nullptr);

  QObject* router() const;
  void setRouter(QObject* router);
  QObject* library() const;
  void setLibrary(QObject* library);
  QObject* agents() const;
  void setAgents(QObject* agents);
  void setClock(Clock clock) { clock_ = std::move(clock); }

  // The places block: the "New episode" button, then Studio, Posting plan and Brand kit.
  std::vector<SidebarItem> places() const;
  // The episodes block, with the current time taken once.
  std::vector<SidebarItem> episodes() const;

  QVariantList placeRows() const;
  QVariantList episodeRows() const;
  QString showName() const;
  static QString heading();
  static QString producerTitle();

  // Runs the action of an entry of the places (block 0) or episodes (block 1).
  Q_INVOKABLE void activate(int block, int index);

 Q_SIGNALS:
  void changed();

 private:
  // The row of an episode, numbered in its show (the oldest is 1).
  SidebarItem episodeRow(const LibrarySummary& summary, qsizetype number, std::int64_t now) const;
  void watch(QObject* source);

  QPointer<AppRouter> router_;
  QPointer<Library> library_;
  QPointer<Agents> agents_;
  Clock clock_;
};

}  // namespace Corvane
