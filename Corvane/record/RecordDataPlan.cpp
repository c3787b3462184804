// The plan side of the record model: the prompter's points, the parts row, ticks and marks.
#include "RecordData.hpp"

#include "OpenEpisode.hpp"
#include "RecordLooks.hpp"

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/document/Edit.hpp"
#include "VezuveVor/show/PartTakes.hpp"

#include <QVariantMap>
#include <algorithm>

namespace Corvane {

using VezuveVor::EntityID;
using VezuveVor::Episode;
using VezuveVor::Mark;
using VezuveVor::Part;

// Blank points are skipped, so an index into this list is no index into the part's own points. A
// tick made during a take sits only in pendingSaid_ until finish() applies it, which is why said
// is read from both places.
std::vector<RecordData::PointLine> RecordData::points() const {
  std::vector<PointLine> lines;
  const Part* chosen = part();
  if (!chosen) return lines;
  for (const auto& point : chosen->points)
    if (!VezuveVor::isBlank(point.text))
      lines.push_back({point.id, point.text, point.detail, point.said || pendingSaid_.contains(point.id)});
  return lines;
}

// With every point said, or no part chosen, the result is the size of the list, one past its end:
// three points with two said give 2, all three said give 3. Check it against the size before
// indexing.
int RecordData::currentPoint() const {
  const auto lines = points();
  const auto open = std::find_if(lines.begin(), lines.end(), [](const PointLine& line) { return !line.said; });
  return int(open - lines.begin());
}

// The running take is not in the document until it is finished, so its elapsed_ is added here, and
// only to the part it is recorded for.
std::int64_t RecordData::recorded(const EntityID& part) const {
  std::int64_t frames = VezuveVor::recordedLength(document(), part);
  if (state_.kind == State::Kind::recording && partID_ == part) frames += elapsed_;
  return frames;
}

std::int64_t RecordData::partLength() const {
  if (partID_) return recorded(*partID_);
  return state_.kind == State::Kind::recording ? elapsed_ : 0;
}

std::vector<RecordData::PartChip> RecordData::partChips() const {
  std::vector<const Part*> parts;
  for (const auto& part : document().rundown.parts) parts.push_back(&part);
  // A part not yet in the rundown waits in pendingPart_ during a take, then in committing_ while
  // finish() applies it. The look-up by id keeps it from showing twice once the edit is in and
  // committing_ is still set.
  if (pendingPart_ && !document().rundown.part(pendingPart_->id)) parts.push_back(&*pendingPart_);
  if (committing_ && !document().rundown.part(committing_->id)) parts.push_back(&*committing_);
  // An empty rundown still gives one chip: number 1, current, and without an id.
  if (parts.empty()) return {PartChip{std::nullopt, 1, {}, 0, false, true}};
  std::vector<PartChip> chips;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Part& part = *parts[i];
    const bool current = partID_ == part.id;
    const std::int64_t length = recorded(part.id);
    chips.push_back({part.id, int(i + 1), part.title, length, length >= 1 && !current, current});
  }
  return chips;
}

// Marks in the document count when they fall inside a take of the current part, end excluded: a
// take from 1000 to 2000 holds a mark at 1999 but not one at 2000. Pending marks belong to the
// running take, so they need no range. With no part chosen, only they count.
int RecordData::marks(Mark::Kind kind) const {
  std::vector<VezuveVor::RawRange> ranges;
  if (partID_)
    for (const auto& take : document().takes)
      if (take.part == partID_) ranges.push_back(take.raw());
  int count = 0;
  for (const auto& mark : document().marks)
    if (mark.kind == kind && std::any_of(ranges.begin(), ranges.end(), [&](const VezuveVor::RawRange& range) {
          return mark.at >= range.start && mark.at < range.end;
        }))
      ++count;
  for (const auto& mark : pendingMarks_)
    if (mark.kind == kind) ++count;
  return count;
}

void RecordData::show(const EntityID& part) {
  if (state_.kind == State::Kind::recording || paused_ || partID_ == part) return;
  setPartID(part);
  setCurrentLine(0);
  suitMode();
}

// During a take the tick is held back, so that withPending() can put it in the same step as the
// take. A second tick of the same point inserts nothing and so tells nobody.
void RecordData::tick(const EntityID& point) {
  if (state_.kind == State::Kind::recording) {
    if (pendingSaid_.insert(point).second) tellPending();
    return;
  }
  auto rundown = document().rundown;
  for (auto& part : rundown.parts)
    for (auto& each : part.points)
      if (each.id == point) each.said = true;
  // Ticking a point that is said already changes nothing, and says nothing.
  (void)episode_->apply(VezuveVor::Edit::setRundown(std::move(rundown)), Change::plan);
}

void RecordData::drop(Mark::Kind kind) {
  if (state_.kind != State::Kind::recording) return;
  // The position counts from takeStart_, not from the start of the take, to be comparable with the
  // raw ranges in marks(): takeStart_ 480000 with elapsed_ 96000 puts the mark at 576000.
  pendingMarks_.push_back({EntityID::make('m'), kind, takeStart_ + elapsed_});
  tellPending();
}

// changesMarked_ remembers how far the list has been read, so a list that has grown can be passed
// again: at 2 with three changes, only the third is marked. The target is a parameter because
// finish() has already moved pendingMarks_ away.
void RecordData::markChanges(const std::vector<std::int64_t>& changedAt, std::vector<Mark>& marks) {
  for (; changesMarked_ < changedAt.size(); ++changesMarked_)
    marks.push_back({EntityID::make('m'), Mark::Kind::marker, takeStart_ + changedAt[changesMarked_]});
}

// The search begins behind the given part and wraps round: of three parts, after index 1, it looks
// at 2, then 0, and skips 1 itself. Without a part, or with one not in the rundown, at stays -1
// and the search begins at index 0. No value means no other part is without takes.
std::optional<EntityID> RecordData::toRecord(const Episode& episode, const std::optional<EntityID>& after) {
  const auto& parts = episode.rundown.parts;
  const auto n = std::ptrdiff_t(parts.size());
  std::ptrdiff_t at = -1;
  if (after)
    if (auto found = std::find_if(parts.begin(), parts.end(), [&](const Part& part) { return part.id == *after; });
        found != parts.end())
      at = found - parts.begin();
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    const Part& part = parts[std::size_t((at + step + n) % n)];
    if (after && part.id == *after) continue;
    if (VezuveVor::takesIn(episode, part.id).empty()) return part.id;
  }
  return std::nullopt;
}

// A chip without a part gets an empty id, and a length for which RecordLooks has no text gets an
// empty lengthText, so each key is present in each map.
QVariantList RecordData::chipList() const {
  QVariantList list;
  for (const auto& chip : partChips())
    list.append(QVariantMap{{QStringLiteral("id"), chip.id ? QString::fromStdString(chip.id->value) : QString()},
                            {QStringLiteral("number"), chip.number},
                            {QStringLiteral("title"), QString::fromStdString(chip.title)},
                            {QStringLiteral("length"), qint64(chip.length)},
                            {QStringLiteral("done"), chip.done},
                            {QStringLiteral("current"), chip.current},
                            {QStringLiteral("name"), RecordLooks::chipName(chip.title, chip.number)},
                            {QStringLiteral("lengthText"), RecordLooks::partLength(chip.length).value_or(QString())}});
  return list;
}

QVariantList RecordData::pointList() const {
  QVariantList list;
  for (const auto& line : points())
    list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(line.id.value)},
                            {QStringLiteral("text"), QString::fromStdString(line.text)},
                            {QStringLiteral("detail"), QString::fromStdString(line.detail)},
                            {QStringLiteral("said"), line.said}});
  return list;
}

}  // namespace Corvane
