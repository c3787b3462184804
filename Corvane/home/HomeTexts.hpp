#pragma once

#include <QString>

// The texts of the home screen's episode cards and archive rows that people read.
namespace Corvane::HomeTexts {

inline const QString untitled = QStringLiteral("Untitled episode");
// Before the release date: "Out Mar 3", "Due Thu".
inline const QString outLead = QStringLiteral("Out ");
inline const QString dueLead = QStringLiteral("Due ");
// Between a scheduled episode's stage and its date: "Scheduled · due Thu".
inline const QString dueMiddle = QStringLiteral(" · due ");
inline const QString separator = QStringLiteral(" · ");
// Before the number on a cover: "EP 12".
inline const QString numberLead = QStringLiteral("EP ");

}  // namespace Corvane::HomeTexts
