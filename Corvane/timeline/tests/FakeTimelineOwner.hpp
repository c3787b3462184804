/*
 * Answers the canvas from plain public fields that a test can set and read. Requests are logged as
 * text in `calls`; those that change the episode edit the tracks or the content, add a name to
 * `steps` and end in refresh(), which derives the rest and shows it. A preview runs the same
 * apply() as a commit, on a copy, so both give the same placements for a gesture.
 */
#pragma once

// An owner for the timeline canvas in tests: a small episode of tracks and placements kept in
// memory, every call written down, drags previewed and committed by moving the placements, each
// commit one named step, and every change shown on the canvas through the controller.
#include "TimelineController.hpp"
#include "TimelineOwner.hpp"

#include "VezuveVor/timeline/Lanes.hpp"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <variant>

namespace Corvane {

class FakeTimelineOwner : public QObject, public TimelineOwner {
  Q_OBJECT
  Q_PROPERTY(Corvane::TimelineController* timeline READ timeline CONSTANT)

 public:
  TimelineController controller;
  // The tracks and content.placements are the source; the lanes, track states and length in
  // `content` are overwritten by refresh(). A test that edits the source directly has to call
  // refresh() afterwards.
  std::vector<VezuveVor::Track> tracks;
  TimelineContent content;
  // Requests as they come in, with previews and refused commits among them, so its order shows
  // what the canvas asked for.
  QStringList calls;
  QStringList steps;  // committed changes, by name
  bool playing = false;
  double position = 0;
  bool refusePreview = false;
  bool refuseCommit = false;

  TimelineController* timeline() { return &controller; }

  // The content from the tracks and placements, and shown on the canvas.
  void refresh() {
    content.lanes = VezuveVor::Lanes::layout(tracks);
    content.tracks.clear();
    // One soloed track silences the tracks that are not soloed. A track both muted and soloed
    // stays muted.
    bool soloed = std::any_of(tracks.begin(), tracks.end(), [](const auto& t) { return t.solo; });
    for (const auto& t : tracks)
      content.tracks.push_back({t.id, t.kind, t.color, t.muted || (soloed && !t.solo)});
    // Starts from zero so that the length can also shrink, to the furthest end left or to 0
    // without placements.
    content.length = 0;
    for (const auto& p : content.placements) content.length = std::max(content.length, p.end());
    // There may be no canvas yet; the content is still up to date for timelineContent().
    if (TimelineView* view = controller.canvas()) view->show(content);
  }

  // Works on its own copy of the placements, so the caller's list is untouched. `name` may be
  // null, as in a preview. When no placement matches the gesture it is not written, and a commit
  // then records an empty step.
  static std::vector<VezuveVor::Placement> apply(const VezuveVor::Gesture& gesture,
                                                 std::vector<VezuveVor::Placement> placements, QString* name) {
    using VezuveVor::Gesture;
    for (auto& p : placements) {
      if (const auto* m = std::get_if<Gesture::Move>(&gesture.value); m && m->item == p.item) {
        p.start += m->by;
        if (m->to) p.track = *m->to;
        if (name) *name = QStringLiteral("move");
      } else if (const auto* s = std::get_if<Gesture::TrimStart>(&gesture.value); s && s->item == p.item) {
        // The three move together so that the end and the sound under it stay put: start 100,
        // length 50 trimmed by 10 becomes start 110, length 40, still ending at 150, with the
        // source read 10 frames later.
        p.start += s->by;
        p.length -= s->by;
        p.sourceStart += s->by;
        if (name) *name = QStringLiteral("trim");
      } else if (const auto* e = std::get_if<Gesture::TrimEnd>(&gesture.value); e && e->item == p.item) {
        p.length += e->by;
        // Fades carry a bare clip id, so they are matched on the id alone, while moves and trims
        // compare the whole item.
        if (name) *name = QStringLiteral("trim");
      } else if (const auto* fi = std::get_if<Gesture::FadeIn>(&gesture.value); fi && fi->clip == p.item.id) {
        p.fadeIn = fi->length;
        if (name) *name = QStringLiteral("fade");
      } else if (const auto* fo = std::get_if<Gesture::FadeOut>(&gesture.value); fo && fo->clip == p.item.id) {
        p.fadeOut = fo->length;
        if (name) *name = QStringLiteral("fade");
      }
    }
    return placements;
  }

  // The text that tests compare against: moving c1 by 480 within its track reads "move c1 480 -",
  // the dash standing for no new track.
  static QString describe(const VezuveVor::Gesture& gesture) {
    using VezuveVor::Gesture;
    if (const auto* m = std::get_if<Gesture::Move>(&gesture.value))
      return QStringLiteral("move %1 %2 %3")
          .arg(QString::fromStdString(m->item.id.value))
          .arg(m->by)
          .arg(m->to ? QString::fromStdString(m->to->value) : QStringLiteral("-"));
    if (const auto* s = std::get_if<Gesture::TrimStart>(&gesture.value))
      return QStringLiteral("trimStart %1 %2").arg(QString::fromStdString(s->item.id.value)).arg(s->by);
    if (const auto* e = std::get_if<Gesture::TrimEnd>(&gesture.value))
      return QStringLiteral("trimEnd %1 %2").arg(QString::fromStdString(e->item.id.value)).arg(e->by);
    if (const auto* fi = std::get_if<Gesture::FadeIn>(&gesture.value))
      return QStringLiteral("fadeIn %1 %2").arg(QString::fromStdString(fi->clip.value)).arg(fi->length);
    // The one kind left after the tests above; std::get would throw std::bad_variant_access on any
    // other.
    const auto& fo = std::get<Gesture::FadeOut>(gesture.value);
    return QStringLiteral("fadeOut %1 %2").arg(QString::fromStdString(fo.clip.value)).arg(fo.length);
  }

  bool timelineIsPlaying() const override { return playing; }
  void timelineSelect(std::optional<TimelineSelection> selection) override {
    if (!selection)
      calls << QStringLiteral("select none");
    else if (const auto* item = selection->asItem())
      calls << QStringLiteral("select item %1").arg(QString::fromStdString(item->id.value));
    else
      calls << QStringLiteral("select range %1 %2").arg(selection->asRange()->start).arg(selection->asRange()->end);
    // Kept because timelineRemove() reads the range from here.
    content.selection = selection;
    refresh();
  }
  std::optional<std::vector<VezuveVor::Placement>> timelinePreview(const VezuveVor::Gesture& gesture) override {
    calls << QStringLiteral("preview ") + describe(gesture);
    // Logged first, so that a refused preview still shows in `calls`; the same holds for commits.
    if (refusePreview) return std::nullopt;
    return apply(gesture, content.placements, nullptr);
  }
  void timelineCommit(const VezuveVor::Gesture& gesture) override {
    calls << QStringLiteral("commit ") + describe(gesture);
    // A refusal leaves the placements, the steps and the canvas as they were.
    if (refuseCommit) return;
    QString name;
    content.placements = apply(gesture, content.placements, &name);
    steps << name;
    refresh();
  }
  void timelineCancel() override { calls << QStringLiteral("cancel"); }
  // A drop is accepted and logged but places nothing.
  bool timelineDrop(const std::vector<std::filesystem::path>& files, std::int64_t at,
                    const std::optional<VezuveVor::EntityID>& track) override {
    calls << QStringLiteral("drop %1 at %2 on %3")
                 .arg(files.size())
                 .arg(at)
                 .arg(track ? QString::fromStdString(track->value) : QStringLiteral("-"));
    return true;
  }
  void timelineSeek(std::int64_t frame) override {
    calls << QStringLiteral("seek %1").arg(frame);
    position = double(frame);
  }
  void timelineTogglePlay() override {
    calls << QStringLiteral("toggle");
    // Flipped before the signal, so that a slot asking timelineIsPlaying() gets the new state.
    playing = !playing;
    Q_EMIT timelinePlayingChanged();
  }
  void timelineRemove() override {
    calls << QStringLiteral("remove");
    // Null for an item selection as well as for none; both end here with just the log entry.
    const auto* range = content.selection ? content.selection->asRange() : nullptr;
    if (!range) return;
    const std::int64_t from = range->start;
    const std::int64_t length = range->end - range->start;
    std::vector<VezuveVor::Placement> kept;
    for (auto p : content.placements) {
      // With the range 100 to 200, a placement at 120 to 180 goes, one starting at 250 moves to
      // 150, and one at 150 to 250, across the edge, is kept as it is.
      if (p.start >= from && p.end() <= range->end) continue;
      if (p.start >= range->end) p.start -= length;
      kept.push_back(p);
    }
    content.placements = kept;
    // The range is gone from the episode, so a second remove finds nothing to cut.
    content.selection.reset();
    steps << QStringLiteral("cut");
    refresh();
  }
  double timelinePosition(std::uint64_t) const override { return position; }
  TimelineContent timelineContent() const override { return content; }

  // What the timeline area asks.
  Q_INVOKABLE QVariantMap trackHeader(const QString& id, int = 0) const {
    // Counts voice tracks up to and including the one asked for: in voice, music, voice the last
    // gets number 2. A music track reports the count so far, at least 1.
    int voice = 0;
    for (const auto& t : tracks) {
      if (t.kind == VezuveVor::Track::Kind::voice) ++voice;
      if (t.id.value != id.toStdString()) continue;
      return {{QStringLiteral("exists"), true},
              {QStringLiteral("id"), id},
              {QStringLiteral("kind"), QString::fromUtf8(VezuveVor::toString(t.kind))},
              {QStringLiteral("name"), QString::fromStdString(t.name)},
              {QStringLiteral("voiceNumber"), std::max(voice, 1)},
              {QStringLiteral("color"), t.color},
              {QStringLiteral("muted"), t.muted},
              {QStringLiteral("solo"), t.solo}};
    }
    // An unknown id yields this single entry, so callers check "exists" before reading the others.
    return {{QStringLiteral("exists"), false}};
  }
  Q_INVOKABLE void toggleMute(const QString& id) { toggle(id, false); }
  Q_INVOKABLE void toggleSolo(const QString& id) { toggle(id, true); }
  Q_INVOKABLE void openPickerFor(const QString& kind) { calls << QStringLiteral("picker ") + kind; }

 Q_SIGNALS:
  void timelinePlayingChanged();

 private:
  void toggle(const QString& id, bool solo) {
    // The conditional picks the same member for reading and writing. The step is recorded even
    // when no track has this id.
    for (auto& t : tracks)
      if (t.id.value == id.toStdString()) (solo ? t.solo : t.muted) = !(solo ? t.solo : t.muted);
    steps << QStringLiteral("track");
    refresh();
  }
};

}  // namespace Corvane
