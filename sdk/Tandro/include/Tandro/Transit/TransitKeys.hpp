#pragma once

#include "Tandro/BackendError.hpp"
#include "Tandro/Transit/KeyList.hpp"
#include "Tandro/Transit/TDTransitConfig.hpp"
#include "Tandry/Text/Date.hpp"
#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"
#include "Tandry/Call/TandryTransport.hpp"

#include <expected>
#include <functional>
#include <map>
#include <memory>

namespace Tandro {

// The project's key lists, fetched with a fresh nonce, checked, and kept per configuration for an
// hour from the start of their fetch. Callers asking while a fetch runs share its outcome; a fetch
// runs to its end on its own task, whatever becomes of the callers.
class TransitKeys {
 public:
  using Now = std::function<Tandry::Date()>;

  TransitKeys(std::shared_ptr<Tandry::TandryTransport> project, Now now);

  // The checked list; `fresh` starts a new fetch whatever the cache holds.
  Tandry::Runtime::Task<std::expected<Transit::KeyList, BackendError>> list(const TDTransitConfig& config, bool fresh);

  struct Fetch;

 private:
  struct Entry {
    std::shared_ptr<Fetch> fetch;
    double at = 0;
  };
  std::shared_ptr<Fetch> start(const TDTransitConfig& config, const Tandry::Runtime::Executor& executor);

  std::shared_ptr<Tandry::TandryTransport> project_;
  Now now_;
  Tandry::Locked<std::map<TDTransitConfig, Entry>> lists_;
};

}  // namespace Tandro
