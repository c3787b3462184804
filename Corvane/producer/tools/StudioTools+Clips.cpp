// The clip group: propose_clips, list_clips and set_clip, over the episode's moments.
#include "StudioTools.hpp"

#include "Change.hpp"
#include "OpenEpisode.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include "VezuveVor/words/MomentWords.hpp"
#include "VezuveVor/words/ProducerClock.hpp"

#include <algorithm>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using VezuveVor::Moment;
using VezuveVor::MomentWords;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::clock;
using ToolText::q;
using ToolText::refusal;

// Spells an enum's values through the same toString that list_clips prints with, so what the agent
// reads there is also what the schema allows.
json rawValues(auto all) {
  json values = json::array();
  for (const auto value : all) values.push_back(std::string(VezuveVor::toString(value)));
  return values;
}

}  // namespace

// Built once and then shared. In propose_clips every field of a clip is required; in set_clip just
// the number is, and fields left out keep their values.
const QList<ProducerTool>& StudioTools::clipTools() {
  static const QList<ProducerTool> tools{
      ProducerTool(QStringLiteral("propose_clips"), q(Texts::proposeClipsDescription),
                   json{{"clips",
                         {{"type", "array"},
                          {"items",
                           {{"type", "object"},
                            {"properties",
                             {{"from", {{"type", "string"}}},
                              {"to", {{"type", "string"}}},
                              {"title", {{"type", "string"}}},
                              {"score", {{"type", "integer"}}}}},
                            {"required", {"from", "to", "title", "score"}}}}}}},
                   {QStringLiteral("clips")}),
      ProducerTool(QStringLiteral("list_clips"), q(Texts::listClipsDescription), json::object(), {}),
      ProducerTool(QStringLiteral("set_clip"), q(Texts::setClipDescription),
                   json{{"clip", {{"type", "integer"}}},
                        {"picked", {{"type", "boolean"}}},
                        {"title", {{"type", "string"}}},
                        {"behind", {{"type", "string"}, {"enum", rawValues(Moment::allBehinds)}}},
                        {"captions", {{"type", "string"}, {"enum", rawValues(Moment::allCaptions)}}},
                        {"sizes", {{"type", "array"}, {"items", {{"type", "string"}, {"enum", rawValues(Moment::allSizes)}}}}},
                        {"start_words", {{"type", "integer"}}},
                        {"end_words", {{"type", "integer"}}}},
                   {QStringLiteral("clip")}),
  };
  return tools;
}

// An empty result means the name is not one of this group's tools.
std::optional<ProducerToolResult> StudioTools::clips(const QString& name, OpenEpisode& episode,
                                                     const ToolArguments& arguments) {
  if (name == QLatin1String("propose_clips")) return proposeClips(episode, arguments);
  if (name == QLatin1String("list_clips")) return listClips(episode);
  if (name == QLatin1String("set_clip")) return setClip(episode, arguments);
  return std::nullopt;
}

// Checks every clip before changing anything: one bad clip refuses the whole offer, and the
// episode's moments stay as they were. Good offers are ranked, the best are picked, and they
// replace the earlier offer in one edit.
ProducerToolResult StudioTools::proposeClips(OpenEpisode& episode, const ToolArguments& arguments) {
  const auto held = readingNow(episode, false);
  const VezuveVor::ProducerReading& reading = *held;
  if (reading.wordBounds().empty()) throw refusal(q(Texts::noTranscript));
  const json* list = arguments.objects("clips");
  // A missing list counts as zero clips, so it meets the same refusal as an empty one; 1 to 20 are
  // accepted.
  const std::size_t count = list ? list->size() : 0;
  if (count < 1 || count > 20) throw refusal(q(Texts::clipsCount));

  std::vector<Moment> offered;
  for (std::size_t i = 0; i < count; ++i) {
    // Clips are numbered from 1 in refusals, so the agent can tell which entry of its list to
    // mend.
    const QString number = QString::number(i + 1);
    const json& item = (*list)[i];
    const ToolArguments clip(item);
    const auto from = clip.time("from");
    const auto to = clip.time("to");
    if (!from || !to || *from >= *to) throw refusal(q(Texts::clipNeedsTimes).arg(number));
    const auto title = item.find("title");
    // A missing title, one that is not a string and one of blanks all end as empty text and share
    // one refusal.
    const std::string text = title != item.end() && title->is_string() ? ToolArguments::trimmed(title->get<std::string>()) : "";
    if (text.empty()) throw refusal(q(Texts::clipNeedsTitle).arg(number));
    const auto score = clip.number("score");
    // Both ends are allowed: 0 and 100 pass, -1 and 101 do not.
    if (!score || *score < 0 || *score > 100) throw refusal(q(Texts::clipScore).arg(number));
    // One text for two failures: the times give no moment, or the moment has no words left in the
    // reading.
    const QString noWord = q(Texts::noWholeWord).arg(clock(*from), clock(*to));
    auto moment = reading.moment(*from, *to, text, int(*score));
    if (!moment) throw refusal(noWord);
    const auto words = MomentWords::of(*moment, reading);
    if (!words) throw refusal(noWord);
    // The limit applies to the length of the words found, not to the difference between the two
    // times asked for.
    if (words->length > Moment::longest) throw refusal(q(Texts::clipTooLong).arg(number, clock(words->length)));
    offered.push_back(std::move(*moment));
  }
  // Highest score first; the stable sort leaves equal scores in the order offered. Scores 70, 90,
  // 40, 90 become 90 (the second), 90 (the fourth), 70, 40.
  std::ranges::stable_sort(offered, std::ranges::greater{}, [](const Moment& m) { return *m.score; });
  // The three best start out picked: in that example both 90s and the 70. An offer of two has both
  // picked. This must follow the sort, as it goes by position.
  for (std::size_t i = 0; i < offered.size(); ++i) offered[i].picked = i < 3;

  std::vector<Moment> moments;
  // Moments made from a sentence survive a new offer; the others are dropped, so a second offer
  // replaces the first. Kept moments come first: with two of them, the best new clip is number 3
  // for list_clips and set_clip.
  for (const Moment& moment : episode.episode().moments)
    if (moment.fromSentence()) moments.push_back(moment);
  moments.insert(moments.end(), offered.begin(), offered.end());
  change(episode, VezuveVor::Edit::setMoments(std::move(moments)), Change::clips);
  report(episode, ProducerChange::Clips{ProducerChange::Int(offered.size())});
  return ProducerToolResult(q(Texts::clipsOffered).arg(offered.size()));
}

// Lists the moments in stored order. The number printed is the position plus one, which is what
// set_clip expects back.
ProducerToolResult StudioTools::listClips(const OpenEpisode& episode) const {
  const std::vector<Moment>& moments = episode.episode().moments;
  if (moments.empty()) return ProducerToolResult(q(Texts::noClips));
  const auto held = readingNow(episode, false);
  QStringList lines;
  for (std::size_t i = 0; i < moments.size(); ++i) {
    const Moment& moment = moments[i];
    const QString number = QString::number(i + 1);
    const auto words = MomentWords::of(moment, *held);
    // A clip whose words have all been cut still gets a line, so the agent can see it and the
    // numbers have no gaps.
    if (!words) {
      lines << q(Texts::clipAllCut).arg(number, q(moment.title));
      continue;
    }
    QStringList sizes;
    for (const Moment::Size size : moment.sizes) sizes << q(VezuveVor::toString(size));
    // Times are places in the edited episode: a start of 480000 and a length of 1440000 frames
    // show as 10 and 40 seconds in. The values go in through one arg() call, so a %1 inside a
    // title is left alone.
    lines << q(Texts::clipLine)
                 .arg(number, q(moment.title), clock(words->editedStart), clock(words->editedStart + words->length),
                      q(VezuveVor::ProducerClock::seconds(words->length)),
                      moment.score ? q(Texts::clipScoreWord).arg(*moment.score) : q(Texts::fromSentence),
                      q(moment.picked ? Texts::picked : Texts::notPicked), q(VezuveVor::toString(moment.behind)),
                      q(VezuveVor::toString(moment.captions)), sizes.join(QStringLiteral(", ")), q(words->hook()),
                      q(words->last()));
  }
  return ProducerToolResult(lines.join(u'\n'));
}

// Works on a copy of the moment and writes it back at the end. A refusal halfway, say for a bad
// caption style after a good title, leaves the episode unchanged.
ProducerToolResult StudioTools::setClip(OpenEpisode& episode, const ToolArguments& arguments) {
  const VezuveVor::Episode& document = episode.episode();
  const std::size_t count = document.moments.size();
  const auto number = arguments.number("clip");
  // The test for less than 1 comes before the cast, which would turn a negative number into a huge
  // one. With no moments every number is refused.
  if (!number || *number < 1 || std::uint64_t(*number) > count)
    throw refusal(q(Texts::clipNumber).arg(count));
  const std::size_t index = std::size_t(*number - 1);
  Moment moment = document.moments[index];

  if (const auto picked = arguments.flag("picked")) moment.picked = *picked;
  // A title that is not a string is passed over as if not given, while one that trims to nothing
  // is refused; an existing title cannot be blanked.
  if (const json* title = arguments.at("title"); title && title->is_string()) {
    std::string text = ToolArguments::trimmed(title->get<std::string>());
    if (text.empty()) throw refusal(q(Texts::titleEmpty));
    moment.title = std::move(text);
  }
  if (const json* behind = arguments.at("behind"); behind && behind->is_string()) {
    const auto value = VezuveVor::momentBehind(behind->get<std::string>());
    if (!value) throw refusal(q(Texts::behindValues));
    // A photo background needs a photo in the episode's packaging.
    if (*value == Moment::Behind::photo && !document.packaging.photo) throw refusal(q(Texts::noPhoto));
    // A video background needs at least one take whose source has video. A take whose source
    // cannot be found counts as having none.
    if (*value == Moment::Behind::video &&
        std::ranges::none_of(document.takes, [&](const VezuveVor::Take& take) {
          const VezuveVor::Source* source = document.source(take.source);
          return source && source->video;
        }))
      throw refusal(q(Texts::noVideo));
    moment.behind = *value;
  }
  if (const json* captions = arguments.at("captions"); captions && captions->is_string()) {
    const auto value = VezuveVor::momentCaptions(captions->get<std::string>());
    if (!value) throw refusal(q(Texts::captionsValues));
    moment.captions = *value;
  }
  // Replaces the whole set of sizes, not adding to it. Unknown names are skipped, and the call is
  // refused if none is left.
  if (arguments.at("sizes")) {
    std::vector<Moment::Size> sizes;
    for (const std::string& text : arguments.list("sizes"))
      if (const auto size = VezuveVor::momentSize(text)) sizes.push_back(*size);
    // unique() removes just neighbouring repeats, so the sort must come first. It also makes the
    // stored order independent of the order asked for.
    std::ranges::sort(sizes);
    sizes.erase(std::ranges::unique(sizes).begin(), sizes.end());
    if (sizes.empty()) throw refusal(q(Texts::sizesValues));
    moment.sizes = std::move(sizes);
  }
  // Left out or 0 means that end stays put; with both at 0 the reading is not fetched at all.
  const std::int64_t start = arguments.number("start_words").value_or(0);
  const std::int64_t end = arguments.number("end_words").value_or(0);
  if (start != 0 || end != 0) {
    const auto held = readingNow(episode, false);
    // Done after the other fields because the result replaces the moment as a whole: trimmed() is
    // given the copy with the new title and looks already in it.
    auto moved = held->trimmed(moment, start, end);
    if (!moved) throw refusal(q(Texts::cannotMove));
    const auto words = MomentWords::of(*moved, *held);
    // Checked on the moved clip, so lengthening one end while shortening the other is judged by
    // the final length.
    if (!words || words->length > Moment::longest) throw refusal(q(Texts::longerThanLimit));
    moment = std::move(*moved);
  }

  // The edit takes the complete list, so the others are copied along and one slot is swapped.
  // Positions do not shift, and the numbers from list_clips stay valid after this call.
  std::vector<Moment> moments = document.moments;
  moments[index] = moment;
  change(episode, VezuveVor::Edit::setMoments(std::move(moments)), Change::clip);
  report(episode, ProducerChange::Clip{moment.title});
  return ProducerToolResult(q(Texts::clipChanged).arg(QString::number(*number), q(moment.title)));
}

}  // namespace Corvane
