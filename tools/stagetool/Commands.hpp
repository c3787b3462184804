#pragma once

#include <QStringList>

// The commands kept in files of their own; each takes the arguments after its name and gives
// the exit status.
namespace stagetool {

// stagetool clips PACKAGE [--home DIR] [--number N]
int clips(const QStringList& args);
// stagetool hostfiles PACKAGE [--home DIR] [--number N]
int hostFiles(const QStringList& args);
// stagetool said [--home DIR] QUERY
int said(const QStringList& args);

}  // namespace stagetool
