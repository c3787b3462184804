#pragma once
// A provider as the engine reports it in "providers".
#include <QString>

namespace Producer {

struct OstrelProvider {
  QString name;
  bool ready = false;
  bool subscription = false;  // a signed-in agent program rather than a keyed API

  bool operator==(const OstrelProvider&) const = default;
};

}  // namespace Producer
