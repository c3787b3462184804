#pragma once
#include <string>

namespace ostrel::providers {

// One selectable model.
struct Model {
  std::string id;  // provider, "/", model
  std::string provider;
  std::string model;  // as the provider names it
  std::string name;   // for people
  bool operator==(const Model&) const = default;
};

// A Model whose id is provider "/" model.
Model model(const std::string& provider, const std::string& model, const std::string& name);

}  // namespace ostrel::providers
