#include "Tandry/Secure/MacSigning.hpp"

#include "Tandry/Runtime/Locked.hpp"

#include <cerrno>

namespace Tandry {

namespace {

struct ProcessFacts {
  std::optional<MacSigning> facts;
  bool fixed = false;
};

Locked<ProcessFacts>& processFacts() {
  static Locked<ProcessFacts> held;
  return held;
}

}  // namespace

MacSigning MacSigning::make(std::optional<std::string> applicationIdentifier, std::set<std::string> groups,
                            std::string app) {
  if (applicationIdentifier && applicationIdentifier->empty()) applicationIdentifier.reset();
  if (applicationIdentifier) groups.insert(*applicationIdentifier);
  return MacSigning{std::move(applicationIdentifier), std::move(groups), std::move(app)};
}

bool MacSigning::setProcess(std::optional<std::string> applicationIdentifier, std::set<std::string> groups,
                            std::string app) {
  return processFacts().withLock([&](ProcessFacts& held) {
    if (held.fixed) return false;
    held.facts = make(std::move(applicationIdentifier), std::move(groups), std::move(app));
    return true;
  });
}

const MacSigning& MacSigning::process() {
  // Fixed once; the reference stays valid because the facts never change afterwards.
  static const MacSigning& facts = processFacts().withLock([](ProcessFacts& held) -> const MacSigning& {
    held.fixed = true;
    if (!held.facts) held.facts = make(std::nullopt, {}, program_invocation_short_name);
    return *held.facts;
  });
  return facts;
}

}  // namespace Tandry
