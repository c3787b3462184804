#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace VezuveVor {
struct Episode;
}

namespace Corvane {

namespace EpisodeStages {
Q_NAMESPACE
QML_NAMED_ELEMENT(EpisodeStage)

// The seven stages of an episode, in the order they are offered everywhere.
enum class EpisodeStage { plan, record, edit, mix, package, clips, publish };
Q_ENUM_NS(EpisodeStage)

}  // namespace EpisodeStages

using EpisodeStages::EpisodeStage;

inline constexpr std::array<EpisodeStage, 7> allStages{EpisodeStage::plan,   EpisodeStage::record,  EpisodeStage::edit,
                                                       EpisodeStage::mix,    EpisodeStage::package, EpisodeStage::clips,
                                                       EpisodeStage::publish};

// The stage's title as people read it.
QString title(EpisodeStage stage);
// The stage named by its lowercase word ("plan", "record"...), or none.
std::optional<EpisodeStage> stageNamed(const QString& word);
// The stage at which work on the episode begins: plan when it has a research record or a
// written part of the rundown, else what its first source that is not from the sound library
// asks for (edit for an imported file, record for a recording), record when there is none.
EpisodeStage firstStage(const VezuveVor::Episode& episode);

}  // namespace Corvane
