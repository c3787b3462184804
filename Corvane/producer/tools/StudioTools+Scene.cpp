// The scene tools: read_scene and write_scene, over the script of the episode's scene video.
#include "StudioTools.hpp"

#include "Change.hpp"
#include "OpenEpisode.hpp"
#include "StudioToolsTexts.hpp"
#include "ToolText.hpp"

#include "VezuveVor/words/ProducerClock.hpp"

#include <algorithm>

namespace Corvane {

using Producer::ProducerTool;
using Producer::ProducerToolResult;
using VezuveVor::SceneVideo;
using json = nlohmann::json;
namespace Texts = StudioToolsTexts;

namespace {

using ToolText::q;

// Both ends are allowed: two lines pass and so do eight.
constexpr std::size_t fewestLines = 2, mostLines = 8;

// The item's member when it is a text, trimmed; anything else reads as empty.
std::string member(const json& item, const char* key) {
  // Unlike textOf for the research tools, this reads a raw JSON object, since the lines are walked
  // in place and not wrapped as arguments.
  const auto found = item.find(key);
  return found != item.end() && found->is_string() ? ToolArguments::trimmed(found->get<std::string>()) : std::string();
}

}  // namespace

// Built once and shared. The word limit in write_scene's description comes from the same constant
// that writeScene checks, so changing it keeps the text and the check in step.
const QList<ProducerTool>& StudioTools::sceneTools() {
  static const QList<ProducerTool> tools = [] {
    const json line{{"type", "object"},
                    {"properties", {{"beat", {{"type", "string"}}}, {"text", {{"type", "string"}}}}},
                    {"required", {"beat", "text"}}};
    return QList<ProducerTool>{
        ProducerTool(QStringLiteral("read_scene"), q(Texts::readSceneDescription), json::object(), {}),
        ProducerTool(QStringLiteral("write_scene"),
                     q(Texts::writeSceneDescriptionHead) + QString::number(SceneVideo::mostWords) +
                         q(Texts::writeSceneDescriptionTail),
                     json{{"lines", {{"type", "array"}, {"items", line}}}}, {QStringLiteral("lines")}),
    };
  }();
  return tools;
}

ProducerToolResult StudioTools::readScene(const OpenEpisode& episode) const {
  const auto& scene = episode.episode().scene;
  // A scene can exist with its look chosen and no lines yet, and that counts as having none.
  if (!scene || scene->lines.empty()) return ProducerToolResult(q(Texts::noScene));
  QStringList lines;
  for (std::size_t i = 0; i < scene->lines.size(); ++i) {
    const auto& line = scene->lines[i];
    lines << QString::number(i + 1) + QStringLiteral(". ") + q(line.beat) + QStringLiteral(": ") + q(line.text);
  }
  // length() is the recorded reading's own when there is one, the estimate otherwise.
  const QString seconds = q(VezuveVor::ProducerClock::seconds(scene->length()));
  const QString reading = scene->voice ? q(Texts::sceneRecorded).arg(seconds) : q(Texts::sceneNotRecorded).arg(seconds);
  return ProducerToolResult(lines.join(u'\n') + QStringLiteral("\n\n") + reading);
}

// Replaces the scene's lines as a whole; nothing is merged with the old ones. The new scene is
// built and checked on a copy, so a refusal leaves the stored script and its recording alone.
ProducerToolResult StudioTools::writeScene(OpenEpisode& episode, const ToolArguments& arguments) {
  // Comes before the arguments are looked at, so without a transcript even a well-formed script is
  // refused.
  if (readingNow(episode, false)->spoken.words.empty()) throw Refusal{q(Texts::noTranscript)};
  const json* given = arguments.objects("lines");
  // A missing or malformed list counts as zero lines and fails the range check. Past that check
  // given can't be null, which the loop relies on.
  const std::size_t count = given ? given->size() : 0;
  if (count < fewestLines || count > mostLines) throw Refusal{q(Texts::sceneLineCount)};

  std::vector<SceneVideo::Line> lines;
  for (std::size_t i = 0; i < count; ++i) {
    std::string beat = member((*given)[i], "beat"), text = member((*given)[i], "text");
    if (beat.empty() || text.empty()) throw Refusal{q(Texts::sceneLineNeeds).arg(i + 1)};
    // Each line gets a new identity even when its text is unchanged, so nothing can be matched to
    // an old line by identity.
    lines.push_back({VezuveVor::EntityID::make('l'), std::move(beat), std::move(text)});
  }
  // An existing scene keeps its other settings, and only the lines and voice change. The first
  // script of an episode starts from cover and word captions.
  SceneVideo scene = episode.episode().scene.value_or(
      SceneVideo{{}, std::nullopt, VezuveVor::Moment::Behind::cover, VezuveVor::Moment::Captions::word, std::nullopt,
                 std::nullopt, std::nullopt});
  scene.lines = std::move(lines);
  // The new script is to be recorded again; undo brings the old script back with its reading.
  scene.voice.reset();
  // Counted over the new lines. A script exactly at the limit passes.
  const std::int64_t words = scene.words();
  if (words > SceneVideo::mostWords) throw Refusal{q(Texts::sceneTooLong).arg(words).arg(SceneVideo::mostWords)};

  // Both figures are taken before the scene is moved into the edit. They also rely on the voice
  // being cleared above, or the length would be that of the old reading. At 48000 units a second,
  // 120000 is 2.5 seconds and gives 3, while 119999 gives 2.
  const std::int64_t lineCount = std::int64_t(scene.lines.size());
  // The estimate to the nearest whole second, halves up.
  const std::int64_t seconds = (scene.length() + 24000) / 48000;
  // Storing comes first, so the report only speaks of a scene the episode holds.
  change(episode, VezuveVor::Edit::setScene(std::move(scene)), Change::scene);
  report(episode, ProducerChange::Scene{lineCount, seconds});
  return ProducerToolResult(q(Texts::sceneWritten).arg(lineCount).arg(seconds));
}

}  // namespace Corvane
