/*
 * Translates the key, then lets each argument in turn replace the lowest-numbered placeholder left
 * in the text.
 */
#include "TextResource.hpp"

#include <QCoreApplication>

namespace Corvane {

QString TextResource::resolved() const {
  QString text = key.isEmpty() ? QString() : QCoreApplication::translate("Corvane", key.toUtf8().constData());
  for (const auto& argument : arguments) text = text.arg(argument);
  return text;
}

}  // namespace Corvane
