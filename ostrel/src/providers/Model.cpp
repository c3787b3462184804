/*
 * Joins provider and model with one slash: "a" and "b" give "a/b".
 */
#include "providers/Model.hpp"

namespace ostrel::providers {

Model model(const std::string& provider, const std::string& model, const std::string& name) {
  return Model{provider + "/" + model, provider, model, name};
}

}  // namespace ostrel::providers
