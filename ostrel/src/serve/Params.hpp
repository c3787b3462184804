#pragma once
// The params records of the engine's methods, read from an object by key or from an array by
// position. Problems are named the way the engine's reader always names them ("missing field
// `text`", "invalid type: null, expected struct Start").
#include "engine/ApiOptions.hpp"
#include "protocol/Error.hpp"
#include "engine/SessionOptions.hpp"
#include "tools/ToolSpec.hpp"
#include <cstdint>
#include <expected>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::serve {

using engine::SessionOptions;
using ostrel::ApiOptions;

struct Start {
  std::map<std::string, ApiOptions> providers;
  std::optional<std::string> dataDir;
};

struct Named {
  std::string session;
};

struct Message {
  std::string session;
  std::string text;
  std::optional<std::string> model;
};

struct Resume {
  std::string session;
  std::vector<tools::ToolSpec> tools;
};

// Each fails with "the request could not be read: " and the reader's description.
std::expected<Start, Error> readStart(const nlohmann::json& params);
std::expected<SessionOptions, Error> readSessionOptions(const nlohmann::json& params);
std::expected<Named, Error> readNamed(const nlohmann::json& params);
std::expected<Message, Error> readMessage(const nlohmann::json& params);
std::expected<Resume, Error> readResume(const nlohmann::json& params);

// A list of tool specs (the "tools" member); the reader's description on failure.
std::expected<std::vector<tools::ToolSpec>, std::string> readToolSpecs(const nlohmann::json& value);

}  // namespace ostrel::serve
