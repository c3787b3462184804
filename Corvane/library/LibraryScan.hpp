#pragma once

#include "LibraryError.hpp"
#include "LibrarySummary.hpp"

#include <QList>
#include <QString>
#include <expected>

namespace Corvane {

// The rows of every readable package in the folder, newest created first; a missing folder has
// none, one that cannot be listed fails. Blocking; any thread. It needs only the model and Qt's
// core, so a program that only scans loads nothing of the window.
std::expected<QList<LibrarySummary>, LibraryError> scanLibrary(const QString& folder);

}  // namespace Corvane
