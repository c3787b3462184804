/*
 * Provides the error for an answer that does not decode, and the readable type name such a message
 * can carry. The name comes from the demangled C++ type with its namespaces removed.
 */
#include "Tandry/Call/TandryReply.hpp"

#include "Tandry/Text/Texts.hpp"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <memory>

namespace Tandry {

std::string unqualifiedTypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle allocates with malloc, hence std::free as the deleter. If it fails, the mangled
  // name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Erased first because the loop below strips only letters, digits and underscores, and would
  // stop at the closing parenthesis.
  for (std::size_t at; (at = name.find("(anonymous namespace)::")) != std::string::npos;)
    name.erase(at, std::string_view("(anonymous namespace)::").size());
  // Drop every qualifier: ns::Outer<ns::User> -> Outer<User>.
  std::string plain;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      // In "ns::Outer<ns::User>" the first "::" removes "ns"; at the second, plain is "Outer<ns"
      // and the removal stops at "<".
      while (!plain.empty() && (std::isalnum(static_cast<unsigned char>(plain.back())) || plain.back() == '_'))
        plain.pop_back();
      ++i;
    } else {
      plain.push_back(name[i]);
    }
  }
  return plain;
}

// The reply's own HTTP status is kept, so even a 200 can appear in this error.
TandryError TandryReply::invalidAnswer(const std::string& typeName, const JSONError& failure) const {
  std::string message(Texts::notTheAnswer);
  message += typeName;
  message += Texts::itsContractDeclares;
  message += failure.message;
  return TandryError{"decode", status, "invalid_answer", std::move(message), std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace Tandry
