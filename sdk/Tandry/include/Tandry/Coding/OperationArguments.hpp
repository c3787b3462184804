#pragma once

#include "Tandry/Coding/RecordCoding.hpp"
#include "Tandry/Call/TandryError.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Tandry::Coding {

// An operation's arguments read by name from a JSON object, as the operation catalogue takes
// them; the first that does not read is kept as an "invalid_arguments" error.
class OperationArguments {
 public:
  OperationArguments(std::string op, const nlohmann::json& arguments) : op_(std::move(op)), arguments_(arguments) {}

  template <class T>
  T get(const char* name) {
    T value{};
    if (failure_) return value;
    const nlohmann::json* found = arguments_.is_object() && arguments_.contains(name) ? &arguments_.at(name) : nullptr;
    try {
      read(found, name, value);
    } catch (const DecodingError& failure) {
      fail(failure.what());
    }
    return value;
  }

  const std::optional<TandryError>& failure() const { return failure_; }

 private:
  template <class T>
  void read(const nlohmann::json* found, const char* name, std::optional<T>& value) {
    if (!found || found->is_null()) return;
    T present{};
    read(found, name, present);
    value = std::move(present);
  }
  template <class T>
  void read(const nlohmann::json* found, const char* name, T& value) {
    if (!found) return fail(std::string("no argument ") + name);
    CodingPath path;
    PathScope scope(path, name);
    decode(*found, path, value);
  }
  void fail(const std::string& text);

  std::string op_;
  const nlohmann::json& arguments_;
  std::optional<TandryError> failure_;
};

}  // namespace Tandry::Coding
