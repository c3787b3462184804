/*
 * Every call ends in an error built from its op; a reply is never produced.
 */
#include "Tandry/Session/KeptSessionRefusal.hpp"

#include "Tandry/Session/KeptSessionStore.hpp"

namespace Tandry {

Runtime::Task<std::expected<TandryReply, TandryError>> KeptSessionRefusal::send(TandryCall call) {
    co_return std::unexpected(sessionKeptByApp(call.op()));
}

}  // namespace Tandry
