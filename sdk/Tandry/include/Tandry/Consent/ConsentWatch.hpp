#pragma once

#include "Tandry/Runtime/Locked.hpp"
#include "Tandry/Runtime/Task.hpp"

#include <functional>
#include <string>

namespace Tandry {

// One sign-in the consent service learned (a new one each time, the same user too): whose topic
// to follow, the highest version announced for it, and how its following ends. Releasing a watch
// releases its leave closure without calling it.
class ConsentWatch {
 public:
  using Leave = std::function<Runtime::Task<void>()>;
  struct Leaving {
    bool stopped = false;
    Leave leave;
  };

  explicit ConsentWatch(std::string userId) : userId(std::move(userId)) {}

  const std::string userId;
  Locked<long long> version{-1};
  Locked<Leaving> leaving;
};

}  // namespace Tandry
