#pragma once

#include <QString>

namespace Corvane::DataFolder {

// The studio keeps its data in one folder named as the program ($XDG_DATA_HOME/corvane, the
// speech models under it too). Older studios kept all but the models in "Corvane" beside it.
//
// Brings what `old` holds into `folder` once, replacing nothing: `old` becomes `folder` where that
// is missing; else each entry `folder` lacks is moved in (renamed, never copied), a folder both
// hold is merged in the same way, and a file both hold stays in `old`. `old` is removed once it is
// empty. Nothing to do where `old` is missing or is `folder` itself (a folder that ignores case).
// False when something stayed in `old`.
bool bringIn(const QString& old, const QString& folder);

// The older folder beside `folder`: its parent's "Corvane".
QString older(const QString& folder);

// Removes `old`, the folder an older studio cached in (what can be made again: nothing is moved),
// with what it holds; a symbolic link there is removed, never followed. Nothing to do where `old`
// is missing or is `folder` itself (a folder that ignores case). False when something stayed.
bool drop(const QString& old, const QString& folder);

}  // namespace Corvane::DataFolder
