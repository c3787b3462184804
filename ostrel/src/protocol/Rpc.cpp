/*
 * Builds JSON-RPC answers, echoing the request's id as given and drawing an error's code and
 * message from the Error itself.
 */
#include "protocol/Rpc.hpp"

namespace ostrel::rpc {

int code(Error::Kind kind) {
  switch (kind) {
    case Error::Kind::failed:
      return -32000;
    case Error::Kind::unknownMethod:
      return -32601;
  }
  // Reached only by a value outside the enum, which then counts as a failed request.
  return -32000;
}

nlohmann::json result(const nlohmann::json& id, nlohmann::json result) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

nlohmann::json error(const nlohmann::json& id, const Error& error) {
  return nlohmann::json{{"jsonrpc", "2.0"},
                        {"id", id},
                        {"error", nlohmann::json{{"code", code(error.kind())}, {"message", error.text()}}}};
}

}  // namespace ostrel::rpc
