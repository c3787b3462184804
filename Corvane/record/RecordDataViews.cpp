// What the record screen's views read of the model, and the operations they call by name.
#include "RecordData.hpp"

#include "OpenEpisode.hpp"
#include "RecordLooks.hpp"
#include "RecordTexts.hpp"
#include "RoomTag.hpp"
#include "SpokenLanguages.hpp"
#include "TrackPalette.hpp"

#include <QCoroTask>
#include <QVariantMap>
#include <algorithm>

namespace Corvane {

// Passes the model's own changes on to the values derived from them. Whatever a derived getter
// newly reads needs its signal here, or the view keeps the old value: choiceColumns, for one,
// depends on the choices, the sources and the state.
void RecordData::connectViews() {
  connect(this, &RecordData::sourcesChanged, this, &RecordData::sourceRowsChanged);
  connect(this, &RecordData::devicesChanged, this, &RecordData::sourceRowsChanged);
  connect(this, &RecordData::addingChanged, this, &RecordData::sourceRowsChanged);
  connect(this, &RecordData::choicesChanged, this, &RecordData::choiceColumnsChanged);
  connect(this, &RecordData::sourcesChanged, this, &RecordData::choiceColumnsChanged);
  connect(this, &RecordData::stateChanged, this, &RecordData::choiceColumnsChanged);
  connect(this, &RecordData::modeChanged, this, &RecordData::promptChanged);
  connect(this, &RecordData::planChanged, this, &RecordData::promptChanged);
}

QString RecordData::sourcesText() const { return RecordLooks::sourcesText(sources_.size()); }

// The position goes into each row as well as into the caption, because an unnamed device reads
// "You" only in first place. The id is the handle that views give back to moveSource and
// removeSource.
QVariantList RecordData::sourceRows() const {
  QVariantList rows;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const RecordSource& source = sources_[i];
    rows.append(QVariantMap{{QStringLiteral("id"), source.id.toString(QUuid::WithoutBraces)},
                            {QStringLiteral("index"), int(i)},
                            {QStringLiteral("caption"), RecordLooks::caption(source, i)},
                            {QStringLiteral("whereFrom"), RecordLooks::whereFrom(source, devices_)},
                            {QStringLiteral("icon"), RecordLooks::icon(source.origin)},
                            {QStringLiteral("device"), source.isDevice()}});
  }
  return rows;
}

qreal RecordData::meterWidth() const { return RecordLooks::meterWidth(sources_.size()); }

// An open adding panel can be closed even when the sources have reached mostSources; only opening
// it needs room.
bool RecordData::canToggleAdding() const { return adding_ || sources_.size() < mostSources; }

QVariantList RecordData::choiceColumns() const {
  // One flag serves all rows of the three columns: nothing can be added while a take records or
  // when the sources are full.
  const bool enabled = state_.kind != State::Kind::recording && sources_.size() < mostSources;
  const auto column = [&](const char* icon, const char* title, const char* empty,
                          const std::vector<SourceChoices::Choice>& choices) {
    QVariantList rows;
    for (const auto& choice : choices)
      rows.append(QVariantMap{{QStringLiteral("name"), RecordLooks::place(choice)},
                              {QStringLiteral("detail"), RecordLooks::detail(choice)},
                              {QStringLiteral("key"), QString::fromStdString(RecordSource::key(choice.origin))},
                              {QStringLiteral("enabled"), enabled}});
    return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                       {QStringLiteral("title"), tr(title)},
                       {QStringLiteral("empty"), tr(empty)},
                       {QStringLiteral("rows"), rows}};
  };
  // "Other" only where a microphone is already being recorded.
  const bool microphoneInUse = std::any_of(sources_.begin(), sources_.end(), [](const RecordSource& source) {
    const auto* device = std::get_if<RecordSource::Device>(&source.origin);
    // An interface input is a device too, but does not count as a microphone here.
    return device && !device->line;
  });
  // The order of these columns is the one addChoice uses to turn a column number back into its
  // list; change both together.
  return {column("sf:mic", "A microphone", microphoneInUse ? "No other microphone connected" : "No microphone connected",
                 choices_.microphones),
          column("sf:cable.connector", "An input on your audio interface", "None connected now", choices_.lines),
          column("sf:laptopcomputer", "Sound from an app on this computer", "No app has made sound yet", choices_.apps)};
}

// Column and row come from a view whose lists may have changed since it was drawn, so both are
// checked. The test for a negative row must precede the cast, which would turn -1 into a huge
// number.
void RecordData::addChoice(int column, int row) {
  const std::vector<SourceChoices::Choice>* lists[] = {&choices_.microphones, &choices_.lines, &choices_.apps};
  if (column < 0 || column > 2 || row < 0 || std::size_t(row) >= lists[column]->size()) return;
  add((*lists[column])[std::size_t(row)]);
}

// Gives the devices a source can move to, with the present one checked by comparing keys. An
// unknown id or a source that is an app's sound gives no rows.
QVariantList RecordData::moveRows(const QString& source) const {
  QVariantList rows;
  const QUuid id(source);
  const auto found = std::find_if(sources_.begin(), sources_.end(), [&](const RecordSource& s) { return s.id == id; });
  if (found == sources_.end() || !found->isDevice()) return rows;
  const std::string current = RecordSource::key(found->origin);
  for (const auto& choice : moves(id))
    rows.append(QVariantMap{{QStringLiteral("title"), RecordLooks::place(choice)},
                            {QStringLiteral("checked"), RecordSource::key(choice.origin) == current}});
  return rows;
}

// The row counts into the list that moves gives now, the same call that filled moveRows, so the
// two must keep one order. A row past the end is ignored.
void RecordData::moveSource(const QString& source, int row) {
  const auto choices = moves(QUuid(source));
  if (row < 0 || std::size_t(row) >= choices.size()) return;
  move(QUuid(source), choices[std::size_t(row)]);
}

void RecordData::removeSource(const QString& source) { remove(QUuid(source)); }

QString RecordData::roomLabel() const { return room_ ? RoomTag::look(*room_).label : QString(); }

QString RecordData::roomTone() const { return room_ ? RoomTag::look(*room_).tone : QString(); }

// Empty both for a part without a script and when no part is chosen, so callers need no check of
// their own.
std::vector<std::string> RecordData::scriptLines() const {
  const VezuveVor::Part* chosen = part();
  return chosen ? chosen->scriptLines() : std::vector<std::string>{};
}

QStringList RecordData::scriptLineList() const {
  QStringList lines;
  for (const auto& line : scriptLines()) lines << QString::fromStdString(line);
  return lines;
}

// Names the prompt the view shows: "script" or "points" when the mode has something to show, else
// "note".
QString RecordData::prompt() const {
  // Script mode never falls back to the points.
  if (mode_ == PromptMode::script) return scriptLines().empty() ? QStringLiteral("note") : QStringLiteral("script");
  return points().empty() ? QStringLiteral("note") : QStringLiteral("points");
}

QString RecordData::heading() const {
  const auto chips = partChips();
  const auto current = std::find_if(chips.begin(), chips.end(), [](const PartChip& chip) { return chip.current; });
  // Without a current chip the heading gets no number and reads "Part 1", the name a first part
  // would have.
  if (current == chips.end()) return RecordLooks::heading(std::nullopt, {});
  return RecordLooks::heading(current->number, current->title);
}

QString RecordData::markersText() const { return RecordLooks::markersText(markerCount()); }

QString RecordData::retakesText() const { return RecordLooks::retakesText(retakeCount()); }

namespace {

// The first voice track in the episode's order, or null. The pointer leads into the episode's own
// list, so it is for use at once and not for keeping across an edit.
const VezuveVor::Track* voiceTrack(const VezuveVor::Episode& episode) {
  const auto found = std::find_if(episode.tracks.begin(), episode.tracks.end(),
                                  [](const VezuveVor::Track& t) { return t.kind == VezuveVor::Track::Kind::voice; });
  return found == episode.tracks.end() ? nullptr : &*found;
}

}  // namespace

QString RecordData::laneName() const {
  const auto* track = voiceTrack(document());
  return RecordLooks::laneName(track ? std::optional(track->name) : std::nullopt);
}

QString RecordData::laneColor() const {
  const auto* track = voiceTrack(document());
  // Without a voice track the lane takes colour 0 of the palette.
  return TrackPalette::color(track ? track->color : 0);
}

// Only the language set on the episode; it is empty while none is set, even though planLanguage
// then finds one for the dictation.
QString RecordData::language() const { return QString::fromStdString(document().language); }

namespace {

QVariantList rows(const std::vector<SpokenLanguages::Language>& languages) {
  QVariantList shown;
  for (const auto& language : languages)
    shown.append(QVariantMap{{QStringLiteral("code"), QString::fromStdString(language.code)},
                             {QStringLiteral("label"), language.label}});
  return shown;
}

}  // namespace

// Asks offered with the same arguments as moreLanguages, so the chips and the longer list are two
// halves of one answer.
QVariantList RecordData::languageChips() const {
  return rows(SpokenLanguages::offered(input_.hears, document().language).chips);
}

QString RecordData::moreLanguagesTitle() { return RecordTexts::moreLanguages; }

QVariantList RecordData::moreLanguages() const {
  return rows(SpokenLanguages::offered(input_.hears, document().language).more);
}

QString RecordData::clock() const { return RecordLooks::transportClock(partLength()); }

// Runs recordButton without making the view wait, and tells allRecorded when it reports nothing
// left to record.
void RecordData::pressRecord() {
  QPointer<RecordData> self(this);
  // The pointer is a parameter and not a capture: parameters are copied into the coroutine's
  // frame, while captures live in the lambda object, which is gone once this statement ends and
  // the coroutine may still be waiting.
  [](QPointer<RecordData> self) -> QCoro::Task<> {
    const bool all = co_await self->recordButton();
    if (self && all) Q_EMIT self->allRecorded();
  }(self);
}

// The task is not awaited; a QCoro task starts running when called and goes on after its handle is
// dropped. goToPart and addPart rely on the same.
void RecordData::nextKey() { next(); }

void RecordData::goToPart(const QString& part) {
  // An empty string names no part, and go would otherwise stop a running take to move to it.
  if (part.isEmpty()) return;
  go(VezuveVor::EntityID{part.toStdString()});
}

void RecordData::addPart() { newPart(); }

}  // namespace Corvane
