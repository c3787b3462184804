/*
 * Holds the window's shared state and runs the wait a quit needs. Setters signal only on a real
 * change, and the driver's calls reach the open episode and edit model through interface casts,
 * which give nothing when the object is absent or of another kind. Owners register endings;
 * finishForQuit() starts runQuit(), which drains them, awaits the saves and normally ends in
 * finish(), whose quitFinished resumes the waiters. The watchdog opens a second way out,
 * quitAnyway().
 */
#include "Desk.hpp"

#include "DeskEdit.hpp"

#include "DeskEpisode.hpp"
#include "NavigationTexts.hpp"

#include <QCoroSignal>
#include <utility>

using namespace std::chrono_literals;

namespace Corvane {

Desk::Desk(QObject* parent) : QObject(parent) {
  m_watchdog.setSingleShot(true);
  m_watchdog.setInterval(10s);
  connect(&m_watchdog, &QTimer::timeout, this, &Desk::stalled);
}

void Desk::setEpisode(std::shared_ptr<QObject> episode) {
  if (m_episode == episode) return;
  m_episode = std::move(episode);
  Q_EMIT episodeChanged();
}

std::optional<DriveEpisode> Desk::episode() const {
  const auto* episode = qobject_cast<DeskEpisode*>(m_episode.get());
  return episode ? episode->driven() : std::nullopt;
}

void Desk::clearEpisode(const QObject* opened) {
  if (m_episode.get() == opened) setEpisode(nullptr);
}

void Desk::setEdit(std::shared_ptr<QObject> edit) {
  if (m_edit == edit) return;
  m_edit = std::move(edit);
  Q_EMIT editChanged();
}

DriveCanvas* Desk::canvas() const {
  auto* edit = qobject_cast<DeskEdit*>(m_edit.get());
  return edit ? edit->canvas() : nullptr;
}

void Desk::seek(std::int64_t frame) {
  if (auto* edit = qobject_cast<DeskEdit*>(m_edit.get())) edit->seek(frame);
}

void Desk::clearEdit(const QObject* shown) {
  if (m_edit.get() == shown) setEdit(nullptr);
}

bool Desk::choose(const QList<QUrl>& files) {
  m_chosen = files;
  return true;
}

QList<QUrl> Desk::takeChosen() { return std::exchange(m_chosen, {}); }

void Desk::setPlanTab(PlanTab tab) {
  if (m_planTab == tab) return;
  m_planTab = tab;
  Q_EMIT planTabChanged();
}

void Desk::setClipsTab(ClipsTab tab) {
  if (m_clipsTab == tab) return;
  m_clipsTab = tab;
  Q_EMIT clipsTabChanged();
}

void Desk::addEnding(QObject* owner, Ending ending) {
  if (const auto it = m_endings.find(owner); it != m_endings.end()) {
    disconnect(it->second.gone);
    m_endings.erase(it);
  }
  Entry entry{
      owner,
      owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className()) : owner->objectName(),
      std::move(ending),
      {}};
  // The lambda uses the owner's address only as a map key and never dereferences it, since the
  // object is already being destroyed by then.
  entry.gone = connect(owner, &QObject::destroyed, this, [this, owner] { removeEnding(owner); });
  m_endings.emplace(owner, std::move(entry));
  tellWorking();
}

void Desk::removeEnding(const QObject* owner) {
  const auto it = m_endings.find(owner);
  if (it == m_endings.end()) return;
  disconnect(it->second.gone);
  m_endings.erase(it);
  tellWorking();
}

void Desk::tellWorking() {
  // The ending being awaited has already left the map, so its name counts too; otherwise the last
  // one would look like no work at all.
  const bool working = !m_endings.empty() || !m_running.isEmpty();
  if (working == m_working) return;
  m_working = working;
  Q_EMIT workingChanged(working);
}

QString Desk::stillRunning() const {
  if (!m_held.isEmpty()) return m_held;
  QStringList names;
  if (!m_running.isEmpty()) names << m_running;
  for (const auto& [owner, entry] : m_endings) names << entry.name;
  return names.isEmpty() ? NavigationTexts::stillSaving : NavigationTexts::stillRunning.arg(names.join(u", "));
}

QCoro::Task<> Desk::finishForQuit() {
  if (!m_quitting) {
    m_quitting = true;
    m_quitDone = false;
    m_watchdog.start();
    runQuit();  // runs on by itself; quitFinished tells its end
  }
  // runQuit() runs at once up to its first real wait. With no endings, no saves hook and nothing
  // held it has finished by now, and waiting for a signal already sent would never return.
  if (!m_quitDone) co_await qCoro(this, &Desk::quitFinished);
}

QCoro::Task<> Desk::runQuit() {
  QPointer<Desk> self(this);
  while (!m_endings.empty()) {
    auto it = m_endings.begin();
    // Moved into the coroutine's frame so that the function and its captures outlive the wait.
    Entry entry = std::move(it->second);
    disconnect(entry.gone);
    m_endings.erase(it);
    m_running = entry.name;
    if (entry.owner) co_await entry.ending();
    // The desk may have been destroyed during the wait, so no member is touched before this check.
    if (!self) co_return;
    m_running.clear();
    Q_EMIT quitStallChanged();
  }
  tellWorking();
  co_await awaitSaves();
  if (!self) co_return;
  // A held quit sets both flags that quitAnyway() demands and leaves the waiters suspended until
  // it is called.
  if (!m_held.isEmpty()) {
    m_stalled = true;
    m_savesWritten = true;
    Q_EMIT quitStallChanged();
    co_return;
  }
  finish();
}

void Desk::holdQuit(QString why) {
  if (m_held == why) return;
  m_held = std::move(why);
  Q_EMIT quitStallChanged();
}

QCoro::Task<> Desk::awaitSaves() {
  if (m_saves) co_await m_saves();
}

void Desk::stalled() {
  if (m_quitDone) return;
  m_stalled = true;
  Q_EMIT quitStallChanged();
  // Awaits the saves apart from runQuit(), so an ending that never returns does not keep
  // savesWritten from turning true.
  watchSaves();
}

QCoro::Task<> Desk::watchSaves() {
  QPointer<Desk> self(this);
  co_await awaitSaves();
  if (!self || m_savesWritten) co_return;
  m_savesWritten = true;
  Q_EMIT quitStallChanged();
}

void Desk::quitAnyway() {
  if (m_stalled && m_savesWritten) finish();
}

void Desk::finish() {
  // Both runQuit() and quitAnyway() can arrive here; the first ends the quit, the other changes
  // nothing.
  if (m_quitDone) return;
  m_quitDone = true;
  m_quitting = false;
  m_watchdog.stop();
  m_stalled = false;
  m_savesWritten = false;
  m_held.clear();
  Q_EMIT quitStallChanged();
  Q_EMIT quitFinished();
}

}  // namespace Corvane

#include "moc_Desk.cpp"
