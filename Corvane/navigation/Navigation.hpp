#pragma once

#include "AppRouter.hpp"
#include "Desk.hpp"
#include "ProducerPanel.hpp"
#include "StudioCommands.hpp"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace Corvane {

struct Launch;
class SignInState;
class ShowStore;

// The window's application-wide navigation objects, made once from the launch options: the desk,
// the router (first at the episode to open and its stage, else home) and the Producer panel's
// open state; and what the page frame shows of them.
class Navigation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(Corvane::AppRouter* router READ router CONSTANT)
  Q_PROPERTY(Corvane::Desk* desk READ desk CONSTANT)
  Q_PROPERTY(Corvane::ProducerPanel* producer READ producer CONSTANT)
  Q_PROPERTY(Corvane::StudioCommands* commands READ commands CONSTANT)
  Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
  Q_PROPERTY(bool onEpisode READ onEpisode NOTIFY pageChanged)
  Q_PROPERTY(QVariantList stages READ stages NOTIFY pageChanged)
  Q_PROPERTY(QString producerLabel READ producerLabel NOTIFY producerLabelChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
 public:
  Navigation(const Launch& launch, SignInState* session, ShowStore* setup, QObject* parent = nullptr);

  // The studio's own, over the launch options of this run; made on first use.
  static Navigation* shared();
  // Makes the studio's own over the given launch options, unless it is made already.
  // Without a show store the window stays at the welcome.
  static Navigation* start(const Launch& launch, ShowStore* setup = nullptr);
  static Navigation* create(QQmlEngine*, QJSEngine*);

  AppRouter* router() const { return m_router; }
  Desk* desk() const { return m_desk; }
  ProducerPanel* producer() const { return m_producer; }
  // The menu commands over this desk and router and the text being edited.
  StudioCommands* commands() const { return m_commands; }

  QString pageTitle() const;
  bool onEpisode() const;
  // The stage switch of the episode page; the episode not loaded yet: from plan, nothing ticked.
  QVariantList stages() const;
  QString producerLabel() const;
  // The fixed texts the views show.
  QVariantMap texts() const;

 signals:
  void pageChanged();
  void producerLabelChanged();

 private:
  Desk* m_desk;
  AppRouter* m_router;
  ProducerPanel* m_producer;
  StudioCommands* m_commands;
};

}  // namespace Corvane
