#pragma once

#include <QByteArray>

namespace Corvane::DesktopPortal {

// Whether the file chooser of the XDG desktop portal answers on the D-Bus bus at the address
// within `waitMs` (a portal that is not running yet may be started by the bus meanwhile).
bool fileChooserAnswers(const QByteArray& address, int waitMs);

// The session bus's address as the D-Bus libraries find it without starting one:
// DBUS_SESSION_BUS_ADDRESS, else the bus socket of the user's runtime folder; empty without either.
QByteArray sessionAddress();

// Called before the application object is made: where the portal's file chooser answers on the
// session bus and nothing else names the platform theme, Qt's portal theme is taken, so that the
// window's file choosers are the desktop's own dialog; elsewhere they are Qt Quick's.
void chooseFileDialogs();

}  // namespace Corvane::DesktopPortal
