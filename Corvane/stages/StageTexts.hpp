#pragma once

#include <QString>

// The texts of the stage models that people read.
namespace Corvane::StageTexts {

// The release folder's names: the show's when there is no show (or its name is empty), the
// episode's by its number ("Episode 12") or its title.
inline const QString noShow = QStringLiteral("Corvane");
inline const QString episodeLead = QStringLiteral("Episode ");
inline const QString untitled = QStringLiteral("Untitled episode");

}  // namespace Corvane::StageTexts
