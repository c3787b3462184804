#pragma once

#include "PaletteProducer.hpp"

#include <QPointer>

namespace Corvane {

class Agents;
class AppRouter;
class Desk;
class ProducerPanel;

// The Producer as the palette sees it until the Producer's own model exists: the panel's open
// state, the desk's episode while the window shows it, the brain the agents give; it suggests
// nothing and has no turns to send a question to.
class StandInProducer : public PaletteProducer {
  Q_OBJECT
 public:
  StandInProducer(ProducerPanel* panel, Desk* desk, AppRouter* router, Library* library, Agents* agents,
                  QObject* parent = nullptr);

  Library* library() const override;
  DeskEpisode* shownEpisode() const override;
  QStringList suggestions() const override { return {}; }
  Brain brain() const override;
  void setOpen(bool open) override;
  void send(const QString&, const QString&) override {}

 private:
  void followDesk();

  QPointer<ProducerPanel> m_panel;
  QPointer<Desk> m_desk;
  QPointer<AppRouter> m_router;
  QPointer<Library> m_library;
  QPointer<Agents> m_agents;
  QMetaObject::Connection m_history;
};

}  // namespace Corvane
