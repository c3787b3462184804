#pragma once

#include <QString>

namespace Corvane::HostedService {

// Whether the service address of the compiled-in client document names a hosted service this
// copy can sign in to. An empty or unreadable address names none, and neither does a host under
// ".invalid", the placeholder that no name server ever resolves, unless this computer's own host
// table (`hostsFile`) names it, as a developer's or a test's own network does.
bool named(const QString& address, const QString& hostsFile = QStringLiteral("/etc/hosts"));

}  // namespace Corvane::HostedService
