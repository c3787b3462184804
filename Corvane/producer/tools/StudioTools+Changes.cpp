// The editing tools: remove_marks, cut_range, rename_episode, undo_last_change, and the schema list
// of the nine tools that change the episode's edit and sound.
#include "StudioTools.hpp"

#include "Change.hpp"
#include "Library.hpp"
#include "OpenEpisode.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include "VezuveVor/words/Cleanup.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

#include <QTimer>

#include <set>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using VezuveVor::Cleanup;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::q;

// Counted in frames: 96000 for two seconds means 48000 frames a second, the scale of the times in
// this file.
constexpr std::int64_t keepWindow = 96000;  // two seconds either side of a mark

}  // namespace

// Built once, on the first call, and handed out by reference afterwards.
const QList<ProducerTool>& StudioTools::changing() {
  static const QList<ProducerTool> tools = [] {
    // Laughs and markers are not offered here, and removeMarks() drops them should an agent send
    // them anyway.
    const json removable = json::array({"filler", "pause", "cough", "retake"});
    const json steps = json::array({"clean", "room", "breaths", "tone", "deess", "level", "compress"});
    // Targets are strings, not numbers, because "as mixed" is one of the choices.
    const json targets = json::array({"-16", "-14", "-18", "-23", "as mixed"});
    return QList<ProducerTool>{
        ProducerTool(QStringLiteral("remove_marks"), q(Texts::removeMarksDescription),
                     json{{"kinds", {{"type", "array"}, {"items", {{"type", "string"}, {"enum", removable}}}}},
                          {"keep", {{"type", "array"}, {"items", timeProperty()}, {"description", Texts::keepDescription}}}},
                     {QStringLiteral("kinds")}),
        ProducerTool(QStringLiteral("cut_range"), q(Texts::cutRangeDescription),
                     json{{"from", timeProperty()}, {"to", timeProperty()}},
                     {QStringLiteral("from"), QStringLiteral("to")}),
        ProducerTool(QStringLiteral("set_studio_sound"), q(Texts::studioSoundDescription),
                     json{{"on", {{"type", "boolean"}}},
                          {"strength", {{"type", "integer"}, {"minimum", 0}, {"maximum", 100}}},
                          {"voice", {{"type", "string"}, {"description", Texts::voiceDescription}}}},
                     {}),
        ProducerTool(QStringLiteral("set_processor"), q(Texts::processorDescription),
                     json{{"step", {{"type", "string"}, {"enum", steps}}},
                          {"on", {{"type", "boolean"}}},
                          {"amount", {{"type", "integer"}, {"minimum", 0}, {"maximum", 100}}}},
                     {QStringLiteral("step")}),
        ProducerTool(QStringLiteral("set_loudness_target"), q(Texts::targetDescription),
                     json{{"target", {{"type", "string"}, {"enum", targets}}}}, {QStringLiteral("target")}),
        ProducerTool(QStringLiteral("tune_studio_sound"), q(Texts::tuneDescription), json::object(), {}),
        ProducerTool(QStringLiteral("measure_loudness"), q(Texts::measureDescription), json::object(), {}),
        ProducerTool(QStringLiteral("rename_episode"), q(Texts::renameDescription),
                     json{{"title", {{"type", "string"}}}}, {QStringLiteral("title")}),
        ProducerTool(QStringLiteral("undo_last_change"), q(Texts::undoDescription), json::object(), {}),
    };
  }();
  return tools;
}

// Turns the asked kinds into cuts, spares marks near the keep times, applies the cuts as one
// change, then reports and answers from the same list of removals. Arguments are checked before
// the episode is touched.
ProducerToolResult StudioTools::removeMarks(OpenEpisode& episode, const ToolArguments& arguments) {
  std::set<Cleanup::Kind> kinds;
  // Unknown names are skipped: filler, laugh and a misspelt word leave just filler. The call is
  // refused only if no kind remains.
  for (const std::string& name : arguments.list("kinds"))
    if (const auto kind = VezuveVor::cleanupKind(name)) kinds.insert(*kind);
  kinds.erase(Cleanup::Kind::laugh);
  kinds.erase(Cleanup::Kind::marker);
  if (kinds.empty()) throw Refusal{q(Texts::noKinds)};

  std::vector<std::int64_t> keep;
  for (const std::string& given : arguments.list("keep")) {
    const auto frames = VezuveVor::ProducerClock::frames(given);
    // Unlike an unknown kind, one unreadable keep time refuses the whole call. Skipping it would
    // cut a moment the person asked to keep.
    if (!frames) throw Refusal{q(Texts::badKeep).arg(q(given))};
    keep.push_back(*frames);
  }

  // held must stay in scope for as long as reading is used, because reading refers to what it
  // holds.
  const auto held = readingNow(episode, true);
  const auto& reading = *held;
  const auto removals = reading.cuts(kinds, keep, keepWindow);
  // Counts the marks of the asked kinds whether or not they were spared. It separates "nothing was
  // marked" from "everything was kept", and gives the kept count at the end.
  std::size_t listed = 0;
  for (const Cleanup::Kind kind : kinds) listed += reading.marks(kind).size();
  // Finding nothing to cut is a plain answer, not an error; the episode stays as it was and no
  // record is sent.
  if (removals.empty()) return ProducerToolResult(q(listed == 0 ? Texts::nothingMarked : Texts::allKept));

  std::vector<VezuveVor::Edit> cuts;
  for (const auto& removal : removals) cuts.push_back(VezuveVor::Edit::cut(removal.cut));
  // The cuts go in as one batch under one change name rather than one change per mark. The
  // returned value is how much shorter the episode became, which both the record and the answer
  // use.
  const std::int64_t shorter = change(episode, VezuveVor::Edit::batch(std::move(cuts)), Change::removeMarked);

  // Shared by the record and the answer, so their figures agree.
  const auto count = [&](Cleanup::Kind kind) {
    return std::int64_t(std::ranges::count_if(removals, [&](const auto& r) { return r.kind == kind; }));
  };
  report(episode, ProducerChange::Marks{.fillers = count(Cleanup::Kind::filler),
                                        .pauses = count(Cleanup::Kind::pause),
                                        .coughs = count(Cleanup::Kind::cough),
                                        .retakes = count(Cleanup::Kind::retake),
                                        .shorter = shorter});

  // In the order of the kinds' names: cough, filler, pause, retake.
  struct Part {
    Cleanup::Kind kind;
    const char* plural;
  };
  constexpr Part byName[] = {{Cleanup::Kind::cough, Texts::coughs},
                             {Cleanup::Kind::filler, Texts::fillers},
                             {Cleanup::Kind::pause, Texts::pauses},
                             {Cleanup::Kind::retake, Texts::retakes}};
  QStringList parts;
  // A kind that was asked for but had nothing cut still appears, with a 0, so the agent sees it
  // was looked at.
  for (const Part& part : byName)
    if (kinds.contains(part.kind)) parts << QString::number(count(part.kind)) + u' ' + q(part.plural);
  QString answer = q(Texts::tookOut).arg(parts.join(QStringLiteral(", ")),
                                         q(VezuveVor::ProducerClock::seconds(shorter)));
  // With 7 marks listed and 5 removed, 2 were kept and the answer says so. With none kept it
  // simply ends in a full stop.
  const std::int64_t kept = std::int64_t(listed) - std::int64_t(removals.size());
  answer += kept < 1 ? QStringLiteral(".") : q(Texts::keptNear).arg(kept);
  return ProducerToolResult(answer);
}

// Both times are required and must run forwards; equal times are refused too, as they span
// nothing.
ProducerToolResult StudioTools::cutRange(OpenEpisode& episode, const ToolArguments& arguments) {
  const auto from = arguments.time("from");
  if (!from) throw Refusal{q(Texts::fromAndTo)};
  const auto to = arguments.time("to");
  if (!to) throw Refusal{q(Texts::fromAndTo)};
  if (*from >= *to) throw Refusal{q(Texts::toAfterFrom)};
  // The reading turns the two times into a cut on whole words. When no whole word lies between
  // them there is no span, and the refusal quotes the times as they were understood.
  const auto span = readingNow(episode, false)->cut(*from, *to);
  if (!span)
    throw Refusal{q(Texts::noWholeWord)
                      .arg(q(VezuveVor::ProducerClock::text(*from)), q(VezuveVor::ProducerClock::text(*to)))};
  // Applies the span's own cut, not the raw times, so the edges can differ from what was asked.
  // The word count in the answer comes from the same span.
  const std::int64_t shorter = change(episode, VezuveVor::Edit::cut(span->cut), Change::cut);
  report(episode, ProducerChange::Range{.words = std::int64_t(span->words), .shorter = shorter});
  return ProducerToolResult(
      q(Texts::cutWords).arg(QString::number(span->words), q(VezuveVor::ProducerClock::seconds(shorter))));
}

// The trimmed title is used for the edit, the record and the answer alike, so all three agree.
ProducerToolResult StudioTools::rename(OpenEpisode& episode, const ToolArguments& arguments) {
  const std::string given = arguments.text("title");
  const std::string title = ToolArguments::trimmed(given, " \t\r\n");
  // A title of line breaks alone trims to nothing: as good as none.
  if (title.empty()) throw Refusal{QStringLiteral("title") + q(Texts::isNeeded)};
  change(episode, VezuveVor::Edit::rename(title), Change::rename);
  report(episode, ProducerChange::Renamed{title});
  // The library's list shows the new title once it is read again; the answer does not wait.
  if (library_) QTimer::singleShot(0, library_.data(), [library = library_] {
      if (library) library->refresh();
    });
  return ProducerToolResult(q(Texts::renamed).arg(q(title)));
}

// Takes back the newest change in the episode's history, whoever made it. An empty history is
// answered as an error result. No change record is sent from here.
ProducerToolResult StudioTools::undo(OpenEpisode& episode) {
  // The name must be read before undo(), since afterwards the history would name the change
  // beneath it.
  const auto name = episode.history().undoName();
  if (!name) return ProducerToolResult(q(Texts::nothingToUndo), true);
  episode.undo();
  return ProducerToolResult(q(Texts::tookBack).arg(caseName(*name)));
}

}  // namespace Corvane
