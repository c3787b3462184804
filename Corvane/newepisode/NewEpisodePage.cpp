/*
 * Ties the new-episode model to the window: it makes the model, lets the desk pass files in, and
 * opens the finished episode. Calls from the screen go through start(), which runs the model's
 * task and navigates when it yields an address. Made from QML, the page waits for
 * componentComplete() so that its properties are set before make() reads them.
 */
#include "NewEpisodePage.hpp"

#include "Agents.hpp"
#include "AppRouter.hpp"
#include "Desk.hpp"
#include "Library.hpp"
#include "NewEpisodeData.hpp"
#include "NewEpisodeTexts.hpp"
#include "PlanTexts.hpp"
#include "ProducerData.hpp"
#include "ResearchNotes.hpp"

#include <QCoroTask>
#include <utility>

namespace Corvane {

namespace {

// Objects that a running start may still use are deleted from the event loop, never inside the
// coroutine that is finishing with them.
template <typename T>
std::shared_ptr<T> later(T* object) {
  return std::shared_ptr<T>(object, [](T* gone) { gone->deleteLater(); });
}

}  // namespace

NewEpisodePage::NewEpisodePage(QObject* parent) : QObject(parent) {}

NewEpisodePage::NewEpisodePage(Library* library, std::shared_ptr<ProducerData> producer, AppRouter* router, Desk* desk,
                               QObject* parent)
    : QObject(parent), library_(library), router_(router), desk_(desk), producer_(std::move(producer)) {
  make();
}

NewEpisodePage::~NewEpisodePage() {
  // The hook belongs to the desk, which can outlast the page.
  if (desk_) desk_->setBring({});
}

QObject* NewEpisodePage::library() const { return library_; }

// make() hands the library to the model once, so one set later doesn't reach it. An object of
// another type becomes null.
void NewEpisodePage::setLibrary(QObject* library) { library_ = qobject_cast<Library*>(library); }

QObject* NewEpisodePage::agents() const { return agents_; }

void NewEpisodePage::setAgents(QObject* agents) { agents_ = qobject_cast<Agents*>(agents); }

void NewEpisodePage::setDesk(Desk* desk) {
  // The former desk must lose the hook, or it would go on handing files to this page.
  if (desk_ && desk_ != desk) desk_->setBring({});
  desk_ = desk;
  // Before the model exists the desk is only remembered; make() calls this again with the same
  // desk to set the hook.
  if (data_ && desk_) {
    desk_->setBring([page = QPointer(this)](const QList<QUrl>& urls) {
      if (page) page->handed(urls);
    });
  }
}

void NewEpisodePage::componentComplete() {
  // Until the Producer panel brings its own, the page's Producer runs turns on the agents' engine.
  if (!producer_ && agents_) producer_ = later(new ProducerData(agents_));
  make();
}

void NewEpisodePage::make() {
  // The model is made once. Later calls keep it, along with any start running on it.
  if (data_) return;
  data_ = later(new NewEpisodeData(library_, producer_.get()));
  setDesk(desk_);
  Q_EMIT dataChanged();
}

void NewEpisodePage::start(QCoro::Task<std::optional<QUrl>> task, EpisodeStage stage) {
  // The start keeps the model and its Producer while it runs, whether or not the page stays.
  const auto kept = std::make_pair(data_, producer_);
  // The callback holds the model that is also its context, so the context lives until the task
  // ends.
  QCoro::connect(std::move(task), data_.get(),
                 [kept, router = QPointer(router_), stage](const std::optional<QUrl>& url) {
                   // Nothing opens after a failure, or when the user has left the page.
                   if (!url || !router || router->place().kind != Route::Kind::newEpisode) return;
                   // The tab is chosen before go(), so that it is already set when the plan stage
                   // opens.
                   if (stage == EpisodeStage::plan) router->setWantsPlanTab(PlanTab::research);
                   router->go(Route::episode(url->toLocalFile(), stage));
                 });
}

void NewEpisodePage::recordNow() {
  if (data_) start(data_->recordNow(), EpisodeStage::record);
}

void NewEpisodePage::bring(const QList<QUrl>& urls) {
  // The model refuses a second import itself by giving nullopt, which start() ignores.
  if (data_) start(data_->bring(urls), EpisodeStage::edit);
}

// While a recording is being started the door stays as it is, since bring() would refuse the files
// anyway. During an import choose() changes only the door, not the state.
void NewEpisodePage::handed(const QList<QUrl>& urls) {
  // Files handed in from outside open the bring door, so that their import's progress is in sight
  // whichever door was open.
  if (data_ && !urls.isEmpty() && !data_->isStarting() && data_->mode() != int(NewEpisodeData::Mode::bring))
    data_->choose(int(NewEpisodeData::Mode::bring));
  bring(urls);
}

void NewEpisodePage::research() {
  if (data_) start(data_->research(), EpisodeStage::plan);
}

QVariantMap NewEpisodePage::texts() {
  namespace T = NewEpisodeTexts;
  QVariantMap texts;
  // The first entry names std::pair because the element type is deduced from it; the bare braces
  // after it can't give one.
  for (const auto& [key, value] : {std::pair{"title", T::title},
                                   {"subtitle", T::subtitle},
                                   {"recordTitle", T::recordTitle},
                                   {"recordDetail", T::recordDetail},
                                   {"bringTitle", T::bringTitle},
                                   {"bringDetail", T::bringDetail},
                                   {"researchTitle", T::researchTitle},
                                   {"researchDetail", T::researchDetail},
                                   {"dropHere", T::dropHere},
                                   {"dropDetail", T::dropDetail},
                                   {"chooseFile", T::chooseFile},
                                   {"soundFiles", T::soundFiles},
                                   {"cancel", T::cancel},
                                   {"doneMark", T::doneMark}})
    texts.insert(QString::fromUtf8(key), QString::fromUtf8(value));
  return texts;
}

QString NewEpisodePage::noteKinds() { return ResearchNotes::nameFilter(); }

void NewEpisodePage::openSettings() {
  if (router_) router_->go(Route::to(Route::Kind::settings));
}

bool NewEpisodePage::drop(const QList<QUrl>& urls) {
  if (!data_) return false;
  // An empty list covers a drop without local files as well as one that comes during another
  // start. In both cases the answer is false and nothing is imported.
  const QList<QUrl> files = data_->dropped(urls);
  if (files.isEmpty()) return false;
  bring(files);
  return true;
}

}  // namespace Corvane

#include "moc_NewEpisodePage.cpp"
