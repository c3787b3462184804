/*
 * Turns a typed query into the palette's rows, up to five places and commands followed by up to
 * three asks, and carries out the row that is opened. The lists are rebuilt on each call: all()
 * gathers the table from the router, the producer, its library and its shows, places() filters it,
 * and rows() joins it with asks() under the index used by the selection. follow() listens to those
 * sources and announces new results, so it runs again whenever the router or the producer is
 * replaced.
 */
#include "PaletteData.hpp"

#include "AppRouter.hpp"
#include "Brain.hpp"
#include "DeskEpisode.hpp"
#include "EpisodeStage.hpp"
#include "Library.hpp"
#include "PaletteProducer.hpp"
#include "OpenEpisode.hpp"
#include "PaletteTexts.hpp"
#include "TranscriptionJobs.hpp"
#include "StudioSetup.hpp"

#include <QDateTime>
#include <VezuveVor/base/Text.hpp>
#include <VezuveVor/document/Episode.hpp>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

using Place = PaletteData::Place;
using Kind = Route::Kind;

// Commands such as the export count towards this limit too.
constexpr int placeLimit = 5;
// The typed text itself takes one of these when it is not empty.
constexpr int askLimit = 3;

struct StageLook {
  const char* id;
  const char* icon;
  QString title;
};

// The switch has no default, so a compiler that checks enums can point out a new stage without a
// look; the empty look is only reached by a value outside the enum.
StageLook stageLook(EpisodeStage stage) {
  switch (stage) {
    case EpisodeStage::plan:
      return {"stage.plan", "sf:doc.text", PaletteTexts::plan};
    case EpisodeStage::record:
      return {"stage.record", "sf:mic", PaletteTexts::record};
    case EpisodeStage::edit:
      return {"stage.edit", "sf:waveform", PaletteTexts::edit};
    case EpisodeStage::mix:
      return {"stage.mix", "sf:slider.horizontal.3", PaletteTexts::mix};
    case EpisodeStage::package:
      return {"stage.package", "sf:shippingbox", PaletteTexts::package};
    case EpisodeStage::clips:
      return {"stage.clips", "sf:film.stack", PaletteTexts::clips};
    case EpisodeStage::publish:
      return {"stage.publish", "sf:paperplane", PaletteTexts::publish};
  }
  return {"", "", {}};
}

struct EpisodeLook {
  const char* icon;
  QString detail;
  EpisodeStage opens;
};

// Maps how far an episode has come to its icon, its detail text and the stage it opens at. An
// episode that is out reads as live but still opens at publish, as there is no stage of its own
// for it.
EpisodeLook episodeLook(EpisodeStatus::Stage stage) {
  using Stage = EpisodeStatus::Stage;
  switch (stage) {
    case Stage::planning:
      return {"sf:doc.text", PaletteTexts::plan, EpisodeStage::plan};
    case Stage::recording:
      return {"sf:mic", PaletteTexts::record, EpisodeStage::record};
    case Stage::editing:
      return {"sf:waveform", PaletteTexts::edit, EpisodeStage::edit};
    case Stage::packaging:
      return {"sf:waveform", PaletteTexts::package, EpisodeStage::package};
    case Stage::clips:
      return {"sf:waveform", PaletteTexts::clips, EpisodeStage::clips};
    case Stage::publishing:
      return {"sf:waveform", PaletteTexts::publish, EpisodeStage::publish};
    case Stage::out:
      return {"sf:checkmark.circle", PaletteTexts::live, EpisodeStage::publish};
  }
  return {"", {}, EpisodeStage::edit};
}

Place fixed(const char* id, const char* icon, const QString& title, const QString& detail, Kind kind) {
  return {QString::fromLatin1(id), QString::fromLatin1(icon), title, detail, {false, Route::to(kind)}};
}

// Query and text both go through this before they are compared, so a difference that folding
// removes cannot prevent a match.
QString folded(const QString& text) { return QString::fromStdString(VezuveVor::Text::fold(text.toStdString())); }

// Splits at spaces and punctuation, and a run of them makes no empty token: "ep. 7, mix" gives
// "ep", "7" and "mix".
QStringList tokens(const QString& foldedQuery) {
  QStringList found;
  QString token;
  for (const QChar c : foldedQuery) {
    if (c.isSpace() || c.isPunct()) {
      // Takes the finished word and leaves the token empty for the next one in a single step.
      if (!token.isEmpty()) found << std::exchange(token, {});
    } else {
      token += c;
    }
  }
  if (!token.isEmpty()) found << token;
  return found;
}

}  // namespace

// The clock is held as a function giving seconds since the epoch; all() compares release times
// with it.
PaletteData::PaletteData(QObject* parent) : QObject(parent), m_now([] { return QDateTime::currentSecsSinceEpoch(); }) {}

PaletteData::PaletteData(AppRouter* router, PaletteProducer* producer, const QString& query, QObject* parent)
    : PaletteData(parent) {
  m_router = router;
  m_producer = producer;
  follow();
  setQuery(query);
}

void PaletteData::setQuery(const QString& query) {
  if (query != m_query) {
    m_query = query;
    Q_EMIT queryChanged();
    Q_EMIT resultsChanged();
  }
  // Runs even when the query is unchanged, so setting the same text again still returns the
  // highlight to the first row.
  setSelected(0);
}

// The value is not checked against the rows here; move() clamps before calling, and open() checks
// the range itself.
void PaletteData::setSelected(int selected) {
  if (selected == m_selected) return;
  m_selected = selected;
  Q_EMIT selectedChanged();
}

// Every token must occur somewhere in the text, in any order and also inside a word: "mix ep"
// matches "episode mix". A query without tokens matches everything.
bool PaletteData::matches(const QString& query, const QString& text) {
  const QString haystack = folded(text);
  for (const QString& token : tokens(folded(query)))
    if (!haystack.contains(token)) return false;
  return true;
}

// The order of the table is also its priority, because places() stops at its limit: the open
// episode comes first, then the fixed places, the shows and the episodes. Without a router the
// table is empty.
QList<Place> PaletteData::all() const {
  QList<Place> table;
  if (!m_router) return table;
  const Route place = m_router->place();
  const bool onEpisode = place.kind == Kind::episode;

  // The open episode's stages from its first one, but the one shown, then its export.
  DeskEpisode* shown = m_producer ? m_producer->shownEpisode() : nullptr;
  if (onEpisode && shown) {
    const auto& document = shown->document();
    const QString title =
        document.title.empty() ? PaletteTexts::untitledEpisode : QString::fromStdString(document.title);
    const EpisodeStage first = firstStage(document);
    for (const EpisodeStage stage : allStages) {
      // Relies on the enum's values following the order of the stages.
      if (stage < first || stage == place.stage) continue;
      const StageLook look = stageLook(stage);
      table.append({QString::fromLatin1(look.id),
                    QString::fromLatin1(look.icon),
                    look.title,
                    title,
                    {false, Route::episode(place.package, stage)}});
    }
    // This target has no route, only the export flag, so open() must deal with it before it
    // navigates.
    table.append({u"export"_s, u"sf:square.and.arrow.up"_s, PaletteTexts::exportPlace, title, {true, {}}});
    // Its words heard anew by the best model here, where there are words and no job runs.
    if (const auto open = OpenEpisode::find(QUrl::fromLocalFile(shown->packagePath()));
        open && TranscriptionJobs::studio().of(open)->canHearAgain())
      table.append({u"transcribeAgain"_s, u"sf:waveform"_s, PaletteTexts::transcribeAgain, title,
                    {false, Route::episode(place.package, EpisodeStage::edit), {}, true}});
  }

  // The fixed places, but the one the user is at.
  const std::array fixedPlaces{
      fixed("home", "sf:square.grid.2x2", PaletteTexts::studio, PaletteTexts::studioDetail, Kind::home),
      fixed("newEpisode", "sf:plus", PaletteTexts::newEpisode, PaletteTexts::newEpisodeDetail, Kind::newEpisode),
      fixed("postingPlan", "sf:calendar", PaletteTexts::postingPlan, PaletteTexts::postingPlanDetail,
            Kind::postingPlan),
      fixed("brandKit", "sf:paintpalette", PaletteTexts::brandKit, PaletteTexts::brandKitDetail, Kind::brandKit),
      fixed("settings", "sf:gearshape", PaletteTexts::settings, PaletteTexts::settingsDetail, Kind::settings),
      fixed("soundCheck", "sf:ear", PaletteTexts::soundCheck, PaletteTexts::soundCheckDetail, Kind::soundCheck),
  };
  for (const Place& candidate : fixedPlaces)
    if (!(candidate.target.route == place)) table.append(candidate);

  // The shows by name: the current one opens the studio, another is switched to.
  const Library* library = m_producer ? m_producer->library() : nullptr;
  if (const StudioSetup* setup = library ? library->setup() : nullptr) {
    const auto current = setup->show();
    for (const StudioSetup::Show& show : setup->shows()) {
      // The current show gets an empty show id in its target, which tells open() to go home
      // without switching.
      const bool here = current && current->id == show.id;
      table.append({u"show:"_s + show.id,
                    u"sf:dot.radiowaves.left.and.right"_s,
                    show.name,
                    here ? PaletteTexts::currentShowDetail : PaletteTexts::otherShowDetail,
                    {false, Route::to(Kind::home), here ? QString() : show.id}});
    }
  }

  // The current show's episodes, else the whole library once loaded; never the one shown.
  if (library) {
    const StudioSetup* setup = library->setup();
    const auto show = setup ? setup->show() : std::nullopt;
    const QList<LibrarySummary> candidates = show ? library->episodes(*show) : library->rows();
    const std::int64_t now = m_now();
    for (const LibrarySummary& summary : candidates) {
      const QString package = summary.url.toLocalFile();
      // The episode on screen is recognised by its package path, so both sides have to be local
      // paths.
      if (onEpisode && package == place.package) continue;
      auto reached = summary.status.reached;
      // A release time that has come counts as out, whatever stage the status still names. With a
      // release at 1000 the episode is out from second 1000 on.
      if (summary.status.release && *summary.status.release <= now) reached = EpisodeStatus::Stage::out;
      const EpisodeLook look = episodeLook(reached);
      table.append({summary.url.path(),
                    QString::fromLatin1(look.icon),
                    summary.title.isEmpty() ? PaletteTexts::untitledEpisode : summary.title,
                    look.detail,
                    {false, Route::episode(package, look.opens)}});
    }
  }
  return table;
}

// The limit is applied in table order, and only then are the commands moved behind the places. A
// command can therefore take a slot that a later place would have had, but the order within each
// group stays.
QList<Place> PaletteData::places() const {
  QList<Place> kept;
  for (const Place& place : all()) {
    if (kept.size() == placeLimit) break;
    if (matches(m_query, place.words())) kept.append(place);
  }
  // Listed under their own heading after the places, so the highlight runs down the rows as shown.
  std::stable_partition(kept.begin(), kept.end(), [](const Place& place) { return !place.command(); });
  return kept;
}

// The typed text comes first, then the suggestions that match it. A suggestion that differs from
// it only in case is left out, so typing "Plan" does not list "plan" as well. With nothing typed,
// the first suggestions fill the list.
QStringList PaletteData::asks() const {
  const QString typed = m_query.trimmed();
  QStringList list;
  if (!typed.isEmpty()) list << typed;
  for (const QString& suggestion : m_producer ? m_producer->suggestions() : QStringList{})
    if (matches(typed, suggestion) && suggestion.compare(typed, Qt::CaseInsensitive) != 0) list << suggestion;
  return list.mid(0, askLimit);
}

// The places come first, so with four places index 4 is the first ask. The selection uses this
// same index.
QList<PaletteData::Row> PaletteData::rows() const {
  QList<Row> list;
  for (const Place& place : places()) list.append(place);
  for (const QString& ask : asks()) list.append(ask);
  return list;
}

void PaletteData::move(int by) {
  const qsizetype count = rows().size();
  // The highlight stops at both ends and does not wrap: with seven rows, one step down from index
  // 6 stays at 6. The empty list is handled apart because std::clamp needs an upper bound no lower
  // than the bottom one.
  setSelected(count == 0 ? 0 : int(std::clamp<qsizetype>(qsizetype(m_selected) + by, 0, count - 1)));
}

void PaletteData::open() {
  // The rows may have changed since the selection was made, so the index is checked against a
  // fresh list.
  const QList<Row> list = rows();
  if (m_selected >= 0 && m_selected < list.size()) open(list[m_selected]);
}

// The palette closes first, whatever the row does next. The row belongs to the caller's own list
// or is a temporary, so results that change on closing do not touch it.
void PaletteData::open(const Row& row) {
  close();
  if (const auto* ask = std::get_if<QString>(&row)) {
    if (m_producer) {
      m_producer->setOpen(true);
      m_producer->send(*ask, {});
    }
    return;
  }
  const Place& place = std::get<Place>(row);
  if (!m_router) return;
  if (place.target.exportSheet) {
    m_router->setSheet(Sheet::exportSheet);
    return;
  }
  if (place.target.transcribeAgain) {
    // Looked up again because the episode may no longer be open since the row was listed. The
    // route is followed either way.
    if (const auto open = OpenEpisode::find(QUrl::fromLocalFile(place.target.route.package)))
      TranscriptionJobs::studio().of(open)->hearAgain();
  }
  // The show is switched before navigating, so the studio is reached with the chosen show already
  // current.
  if (!place.target.show.isEmpty())
    if (Library* library = m_producer ? m_producer->library() : nullptr)
      if (StudioSetup* setup = library->setup()) setup->switchTo(place.target.show);
  m_router->go(place.target.route);
}

// The index runs over places() with the commands at its end: with three places and one command,
// the command is index 3.
void PaletteData::openPlace(int index) {
  const QList<Place> list = places();
  if (index >= 0 && index < list.size()) open(Row(list[index]));
}

void PaletteData::openAsk(int index) {
  const QStringList list = asks();
  if (index >= 0 && index < list.size()) open(Row(list[index]));
}

void PaletteData::close() {
  if (m_router) m_router->setPaletteOpen(false);
}

namespace {

// Splits one list into the rows under the two headings. Both callers pass places(), so the two
// groups share its limit.
QVariantList rowsOf(const QList<Place>& places, bool commands) {
  QVariantList list;
  for (const Place& place : places)
    if (place.command() == commands)
      list.append(QVariantMap{
          {u"id"_s, place.id}, {u"icon"_s, place.icon}, {u"title"_s, place.title}, {u"detail"_s, place.detail}});
  return list;
}

}  // namespace

QVariantList PaletteData::placeRows() const { return rowsOf(places(), false); }
QVariantList PaletteData::commandRows() const { return rowsOf(places(), true); }

QString PaletteData::brainName() const {
  // Without a producer the hosted brain is named; a producer with no brain to answer gives the
  // text that none is set up.
  const std::optional<Brain> answering = m_producer ? m_producer->answering() : Brain::hosted;
  if (!answering)
    return PaletteTexts::notSetUp.arg(QString::fromUtf8(Brains::notSetUp()), QString::fromUtf8(Brains::chooseOne(false)));
  return PaletteTexts::producerOn.arg(QString::fromUtf8(Brains::name(*answering)));
}

QVariantMap PaletteData::texts() {
  return {{u"placeholder"_s, PaletteTexts::placeholder}, {u"field"_s, PaletteTexts::fieldLabel},
          {u"escape"_s, PaletteTexts::escape},           {u"goTo"_s, PaletteTexts::goTo},
          {u"commands"_s, PaletteTexts::commands},       {u"ask"_s, PaletteTexts::askTheProducer},
          {u"toMove"_s, PaletteTexts::toMove},           {u"toOpen"_s, PaletteTexts::toOpen},
          {u"close"_s, PaletteTexts::close}};
}

QObject* PaletteData::routerObject() const { return m_router; }

void PaletteData::setRouterObject(QObject* router) {
  // An object of another type becomes null here, which follow() and the lists accept as having no
  // router.
  m_router = qobject_cast<AppRouter*>(router);
  follow();
}

QObject* PaletteData::producerObject() const { return m_producer; }

void PaletteData::setProducerObject(QObject* producer) {
  m_producer = qobject_cast<PaletteProducer*>(producer);
  follow();
}

// Drops the old connections before making new ones; otherwise a replaced source would still
// report, and one that stayed would report twice. The closing signal is needed because the new
// sources may give other rows without changing themselves.
void PaletteData::follow() {
  for (const auto& connection : m_following) disconnect(connection);
  m_following.clear();
  const auto tell = [this] { Q_EMIT resultsChanged(); };
  if (m_router) m_following << connect(m_router, &AppRouter::placeChanged, this, tell);
  if (m_producer) {
    m_following << connect(m_producer, &PaletteProducer::changed, this, tell);
    if (Library* library = m_producer->library()) {
      m_following << connect(library, &Library::stateChanged, this, tell);
      if (StudioSetup* setup = library->setup()) m_following << connect(setup, &ShowStore::showsChanged, this, tell);
    }
  }
  Q_EMIT resultsChanged();
}

}  // namespace Corvane

#include "moc_PaletteData.cpp"
