/*
 * Copies the application's own environment variables into an Environment map; later changes to
 * either do not reach the other.
 */
#include "Producer/Environment.hpp"

#include <QProcessEnvironment>

namespace Producer {

Environment processEnvironment() {
  Environment environment;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const QString& name : system.keys()) environment.insert(name, system.value(name));
  return environment;
}

}  // namespace Producer
