#pragma once

#include "AppRouter.hpp"
#include "Desk.hpp"
#include "PackageUpdates.hpp"
#include "ProducerPanel.hpp"
#include "StudioCommands.hpp"
#include "WindowButtonLayout.hpp"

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

// The window's application-wide navigation objects: the desk, the router and the Producer panel's
// open state that start-up made, the menu commands over them, and what the page frame shows of
// them.
class Navigation : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(Corvane::AppRouter* router READ router CONSTANT)
  Q_PROPERTY(Corvane::Desk* desk READ desk CONSTANT)
  Q_PROPERTY(Corvane::ProducerPanel* producer READ producer CONSTANT)
  Q_PROPERTY(Corvane::StudioCommands* commands READ commands CONSTANT)
  Q_PROPERTY(Corvane::PackageUpdates* updates READ updates CONSTANT)
  Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY pageChanged)
  Q_PROPERTY(bool onEpisode READ onEpisode NOTIFY pageChanged)
  Q_PROPERTY(QVariantList stages READ stages NOTIFY pageChanged)
  Q_PROPERTY(QString producerLabel READ producerLabel NOTIFY producerLabelChanged)
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(QVariantMap windowButtons READ windowButtons NOTIFY windowButtonsChanged)
 public:
  Navigation(Desk* desk, AppRouter* router, ProducerPanel* producer, QObject* parent = nullptr);

  // The studio's own: the one installed, else one made on first use over the launch options of
  // this run.
  static Navigation* shared();
  // Makes the studio's own over the given launch options (a desk, a router first at the episode
  // to open and its stage, else home, over a session that reads signed in), unless one is there
  // already. Without a show store the window stays at the welcome.
  static Navigation* start(const Launch& launch, ShowStore* setup = nullptr);
  // Makes the studio's own over the objects start-up made, unless one is there already.
  static Navigation* install(Desk* desk, AppRouter* router, ProducerPanel* producer);
  static Navigation* create(QQmlEngine*, QJSEngine*);

  AppRouter* router() const { return m_router; }
  Desk* desk() const { return m_desk; }
  ProducerPanel* producer() const { return m_producer; }
  // The menu commands over this desk and router and the text being edited.
  StudioCommands* commands() const { return m_commands; }
  // What "Check for Updates…" found through the package manager, shown over the window.
  PackageUpdates* updates() const { return PackageUpdates::shared(); }

  QString pageTitle() const;
  bool onEpisode() const;
  // The stage switch of the episode page; the episode not loaded yet: from plan, nothing ticked.
  QVariantList stages() const;
  QString producerLabel() const;
  // The fixed texts the views show.
  QVariantMap texts() const;
  // The sentence where a hosted job needs an account: what needs it (none: "This") and whether
  // this copy has a hosted service to sign in to.
  Q_INVOKABLE static QString needsAccountText(const QString& what, bool hosted);
  // The palette command's key as the menu shows it ("Ctrl+K").
  QString paletteKeys() const;
  // The window's own buttons: `right` (the side), `buttons` (names from the corner inwards),
  // `size` and `step` (points), as the desktop's layout says.
  QVariantMap windowButtons() const;
  const WindowButtonLayout& windowButtonLayout() const { return m_buttons; }
  void setWindowButtonLayout(WindowButtonLayout layout);

 Q_SIGNALS:
  void pageChanged();
  void producerLabelChanged();
  void windowButtonsChanged();

 private:
  Desk* m_desk;
  AppRouter* m_router;
  ProducerPanel* m_producer;
  StudioCommands* m_commands;
  WindowButtonLayout m_buttons = WindowButtonLayout::desktop();
};

}  // namespace Corvane
