#pragma once

#include "Tandry/TandryError.hpp"
#include "Tandry/TandryJSON.hpp"

#include <expected>
#include <map>
#include <string>
#include <typeinfo>

namespace Tandry {

// A declared answer as the transport gives it back.
struct TandryReply {
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string data;

  // The body as T through the shared decoder; an empty body reads as null (an absent optional,
  // a null JSONValue). Failure: "invalid_answer" with the reply's status and op "decode".
  template <class T>
  std::expected<T, TandryError> decode() const {
    auto value = TandryJSON::decode<T>(data.empty() ? std::string_view("null") : std::string_view(data));
    if (!value) return std::unexpected(invalidAnswer(typeid(T), value.error()));
    return std::move(*value);
  }

 private:
  TandryError invalidAnswer(const std::type_info& type, const JSONError& failure) const;
};

// The type's own name without namespaces or template arguments ("User" for AuthAPI::User).
std::string unqualifiedTypeName(const std::type_info& type);

}  // namespace Tandry
