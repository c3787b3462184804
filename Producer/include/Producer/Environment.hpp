#pragma once
// A child program's whole environment: variable name to value.
#include <QMap>
#include <QString>

namespace Producer {

using Environment = QMap<QString, QString>;

// This process's own environment.
Environment processEnvironment();

}  // namespace Producer
