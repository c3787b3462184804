/*
 * Answers the palette from what the panel, desk, router and library hold at the moment of each
 * call. Changes in the desk, the router, the agents and the open episode's history all end in the
 * one changed() signal. The objects are held by guarded pointers, so a missing desk or router
 * simply means that no episode is shown.
 */
#include "StandInProducer.hpp"

#include "Agents.hpp"
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "DeskEpisode.hpp"
#include "Library.hpp"
#include "ProducerPanel.hpp"

#include <QMetaMethod>

namespace Corvane {

StandInProducer::StandInProducer(ProducerPanel* panel, Desk* desk, AppRouter* router, Library* library, Agents* agents,
                                 QObject* parent)
    : PaletteProducer(parent), m_panel(panel), m_desk(desk), m_router(router), m_library(library), m_agents(agents) {
  // Router and agent changes are passed straight on, but a desk change must first move the history
  // connection to the new episode.
  if (desk) connect(desk, &Desk::episodeChanged, this, &StandInProducer::followDesk);
  if (router) connect(router, &AppRouter::placeChanged, this, &PaletteProducer::changed);
  if (agents) connect(agents, &Agents::changed, this, &PaletteProducer::changed);
  followDesk();
}

void StandInProducer::followDesk() {
  // Without this, an episode that was replaced but is still alive would go on raising changed().
  disconnect(m_history);
  if (QObject* episode = m_desk ? m_desk->openEpisode().get() : nullptr) {
    // The episode is held here as a plain QObject, so its signal is looked up by name at run time;
    // a class without it gives -1 and stays unconnected.
    const int signal = episode->metaObject()->indexOfSignal("historyChanged()");
    if (signal >= 0)
      m_history = connect(episode, episode->metaObject()->method(signal), this,
                          metaObject()->method(metaObject()->indexOfSignal("changed()")));
  }
  emit changed();
}

// An open episode is not enough: the route must be an episode route with the same package path,
// otherwise the result is null.
DeskEpisode* StandInProducer::shownEpisode() const {
  auto* episode = m_desk ? qobject_cast<DeskEpisode*>(m_desk->openEpisode().get()) : nullptr;
  if (!episode || !m_router) return nullptr;
  const Route place = m_router->place();
  return place.kind == Route::Kind::episode && place.package == episode->packagePath() ? episode : nullptr;
}

Library* StandInProducer::library() const { return m_library; }

Brain StandInProducer::brain() const { return m_agents ? m_agents->brain() : Brain::hosted; }

void StandInProducer::setOpen(bool open) {
  if (m_panel) m_panel->setOpen(open);
}

}  // namespace Corvane
