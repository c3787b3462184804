/*
 * Ties the card to the show store reached through the router: the store's folderChanged is passed
 * on as `changed`, so the card asks again whether the folder opens. A chosen folder goes to the
 * store's moveTo, and its answer sets or clears the problem text.
 */
#include "LibraryFolderData.hpp"

#include "AppRouter.hpp"
#include "ShowsTexts.hpp"
#include "StudioSetup.hpp"

using namespace Qt::StringLiterals;

namespace Corvane {

LibraryFolderData::LibraryFolderData(QObject* parent) : QObject(parent) {}

QObject* LibraryFolderData::router() const { return router_; }

void LibraryFolderData::setRouter(QObject* router) {
  auto* typed = qobject_cast<AppRouter*>(router);
  if (router_ == typed) return;
  // The old store must be let go before router_ changes, since setup() finds the store through
  // router_.
  if (StudioSetup* store = setup()) disconnect(store, nullptr, this, nullptr);
  router_ = typed;
  if (StudioSetup* store = setup()) connect(store, &StudioSetup::folderChanged, this, &LibraryFolderData::changed);
  Q_EMIT changed();
}

StudioSetup* LibraryFolderData::setup() const {
  return router_ ? qobject_cast<StudioSetup*>(router_->setup()) : nullptr;
}

bool LibraryFolderData::unavailable() const {
  const StudioSetup* store = setup();
  return store && !store->opens();
}

QVariantMap LibraryFolderData::texts() {
  return {{u"title"_s, QString::fromUtf8(ShowsTexts::folderUnavailable)},
          {u"lead"_s, QString::fromUtf8(ShowsTexts::folderLead)},
          {u"choose"_s, QString::fromUtf8(ShowsTexts::chooseFolder)}};
}

void LibraryFolderData::choose(const QList<QUrl>& folders) {
  StudioSetup* store = setup();
  if (folders.isEmpty() || !store) return;
  const QUrl& folder = folders.first();
  // An address that is not a local file counts as a failed move without the store being asked.
  const bool moved = folder.isLocalFile() && store->moveTo(folder.toLocalFile());
  // Success stores an empty text, which takes an earlier problem away.
  setProblem(moved ? QString() : QString::fromUtf8(ShowsTexts::chosenUnavailable));
}

void LibraryFolderData::setProblem(QString problem) {
  if (problem_ == problem) return;
  problem_ = std::move(problem);
  Q_EMIT changed();
}

}  // namespace Corvane

#include "moc_LibraryFolderData.cpp"
