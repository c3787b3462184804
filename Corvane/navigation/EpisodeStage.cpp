/*
 * Turns a stage into its shown title and a lowercase word into a stage, and chooses where work on
 * an episode begins from its research, then its rundown, then its sources.
 */
#include "EpisodeStage.hpp"

#include "NavigationTexts.hpp"

#include <VezuveVor/document/Episode.hpp>
#include <algorithm>

namespace Corvane {

QString title(EpisodeStage stage) {
  switch (stage) {
    case EpisodeStage::plan:
      return NavigationTexts::plan;
    case EpisodeStage::record:
      return NavigationTexts::record;
    case EpisodeStage::edit:
      return NavigationTexts::edit;
    case EpisodeStage::mix:
      return NavigationTexts::mix;
    case EpisodeStage::package:
      return NavigationTexts::package;
    case EpisodeStage::clips:
      return NavigationTexts::clips;
    case EpisodeStage::publish:
      return NavigationTexts::publish;
  }
  return {};
}

std::optional<EpisodeStage> stageNamed(const QString& word) {
  // Paired with allStages by index, so both must keep the same order: "mix" is at 3, as is
  // EpisodeStage::mix. The match is exact, so "Mix" names no stage.
  static const char* const words[] = {"plan", "record", "edit", "mix", "package", "clips", "publish"};
  for (std::size_t i = 0; i < allStages.size(); ++i)
    if (word == QLatin1StringView(words[i])) return allStages[i];
  return std::nullopt;
}

EpisodeStage firstStage(const VezuveVor::Episode& episode) {
  using Kind = VezuveVor::Source::Kind;
  if (episode.research) return EpisodeStage::plan;
  const auto& parts = episode.rundown.parts;
  if (std::ranges::any_of(parts, [](const VezuveVor::Part& part) { return !part.isBlank(); }))
    return EpisodeStage::plan;
  for (const VezuveVor::Source& source : episode.sources) {
    // Library sources are passed over and the next one decides at once: library, then imported,
    // then a recording gives edit.
    if (source.kind == Kind::library) continue;
    return source.kind == Kind::imported ? EpisodeStage::edit : EpisodeStage::record;
  }
  return EpisodeStage::record;
}

}  // namespace Corvane
