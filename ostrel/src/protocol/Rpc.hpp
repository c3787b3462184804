#pragma once
// JSON-RPC 2.0 answers, the same for the line server and the per-turn tool server: the one place
// where an error's kind becomes its code on the wire.
#include "protocol/Error.hpp"
#include <nlohmann/json.hpp>

namespace ostrel::rpc {

// -32000 for a request that failed, -32601 for a method that is not offered.
int code(Error::Kind kind);

// {"jsonrpc": "2.0", "id": id, "result": result}
nlohmann::json result(const nlohmann::json& id, nlohmann::json result);

// {"jsonrpc": "2.0", "id": id, "error": {"code": code, "message": the error's text}}
nlohmann::json error(const nlohmann::json& id, const Error& error);

}  // namespace ostrel::rpc
