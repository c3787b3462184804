#pragma once

#include "AppRouter.hpp"
#include "Desk.hpp"
#include "EpisodeStage.hpp"
#include "NewEpisodeData.hpp"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Corvane {

class Agents;
class Library;
class ProducerData;

// What the new-episode screen does with its model: each start runs on a task of its own, and the
// episode it makes is opened at the stage that fits its door (record now at the record stage, a
// bring at the edit stage, research at the plan stage on its research tab) while the window still
// shows the page. While the screen is shown, the desk's bring hook brings files in through it and
// opens the bring door, where the import's progress shows.
// A start outlives the screen: an episode made after the user went elsewhere stays in the
// library, and the window stays where it is.
class NewEpisodePage : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(QObject* library READ library WRITE setLibrary)
  Q_PROPERTY(QObject* agents READ agents WRITE setAgents)
  Q_PROPERTY(Corvane::AppRouter* router READ router WRITE setRouter)
  Q_PROPERTY(Corvane::Desk* desk READ desk WRITE setDesk)
  Q_PROPERTY(Corvane::NewEpisodeData* data READ data NOTIFY dataChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QString noteKinds READ noteKinds CONSTANT)
 public:
  explicit NewEpisodePage(QObject* parent = nullptr);
  // Made outside QML: the model is made at once. The producer is the window's, when it has one.
  NewEpisodePage(Library* library, std::shared_ptr<ProducerData> producer, AppRouter* router, Desk* desk,
                 QObject* parent = nullptr);
  ~NewEpisodePage() override;

  QObject* library() const;
  void setLibrary(QObject* library);
  QObject* agents() const;
  void setAgents(QObject* agents);
  AppRouter* router() const { return router_; }
  void setRouter(AppRouter* router) { router_ = router; }
  Desk* desk() const { return desk_; }
  void setDesk(Desk* desk);
  NewEpisodeData* data() const { return data_.get(); }
  // The fixed texts the page shows.
  static QVariantMap texts();
  // The note files the research's chooser offers, as its name filter.
  static QString noteKinds();

  Q_INVOKABLE void recordNow();
  Q_INVOKABLE void bring(const QList<QUrl>& urls);
  Q_INVOKABLE void research();
  // Files dropped on the page: true when the model took some and their import started.
  Q_INVOKABLE bool drop(const QList<QUrl>& urls);
  // The research form's way to the settings, where the brain is chosen.
  Q_INVOKABLE void openSettings();

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void dataChanged();

 private:
  void make();
  // Files handed in through the desk's bring hook.
  void handed(const QList<QUrl>& urls);
  void start(QCoro::Task<std::optional<QUrl>> task, EpisodeStage stage);

  QPointer<Library> library_;
  QPointer<Agents> agents_;
  QPointer<AppRouter> router_;
  QPointer<Desk> desk_;
  std::shared_ptr<ProducerData> producer_;
  std::shared_ptr<NewEpisodeData> data_;
};

}  // namespace Corvane
