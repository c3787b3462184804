#pragma once

#include "Tandry/Call/TandryError.hpp"
#include "Tandry/Text/TandryJSON.hpp"

#include <expected>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Tandry {

// The type's own name without namespaces or template arguments ("User" for AuthAPI::User).
std::string unqualifiedTypeName(const std::type_info& type);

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
    if (!value) return std::unexpected(invalidAnswer(answerName<T>(), value.error()));
    return std::move(*value);
  }

  // The name an answer type goes by in messages: its own unqualified name, "Array<Element>" for a
  // list.
  template <class T>
  static std::string answerName() {
    if constexpr (IsList<T>::value)
      return "Array<" + answerName<typename T::value_type>() + ">";
    else
      return unqualifiedTypeName(typeid(T));
  }

 private:
  template <class T>
  struct IsList : std::false_type {};
  template <class E, class A>
  struct IsList<std::vector<E, A>> : std::true_type {};

  TandryError invalidAnswer(const std::string& typeName, const JSONError& failure) const;
};

}  // namespace Tandry
