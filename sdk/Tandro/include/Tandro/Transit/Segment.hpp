#pragma once

#include "Tandro/Transit/WireJSON.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Places of sealed values: JSON pointers under "/body", "/query" or "/response", with "~0", "~1"
// and "~2" standing for "~", "/" and "*", and "*" alone for every item of an array.
namespace Tandro::Transit {

// One step of a place: a member name or array index, or every item.
struct Segment {
  enum class Kind { name, items };
  Kind kind = Kind::name;
  std::string text;

  static Segment name(std::string text) { return {Kind::name, std::move(text)}; }
  static Segment items() { return {Kind::items, {}}; }
  friend bool operator==(const Segment&, const Segment&) = default;
};

// The path of a mark under a root; absent when the mark is not under it.
std::optional<std::vector<Segment>> segments(std::string_view mark, std::string_view root);
std::string escapeSegment(std::string_view name);
std::string unescapeSegment(std::string_view text);
// "0", or a digit 1 to 9 followed by digits.
bool isIndex(std::string_view text);
// The last part of a concrete pointer that is no index, unescaped; absent when every part is one.
std::optional<std::string> fieldName(std::string_view pointer);

// Replaces every value the path reaches by what the leaf gives for it (with the value's concrete
// pointer); places the value lacks are passed over. The first failure of the leaf ends the walk.
template <class E>
using Leaf = std::function<std::expected<WireJSON, E>(const std::string& pointer, const WireJSON& value)>;

template <class E>
std::expected<WireJSON, E> walk(const WireJSON& value, const std::vector<Segment>& path, std::size_t step,
                                const std::string& pointer, const Leaf<E>& leaf) {
  if (step == path.size()) return leaf(pointer, value);
  const Segment& segment = path[step];
  if (segment.kind == Segment::Kind::items) {
    auto items = value.arrayValue();
    if (!items) return value;
    WireJSON::Array changed;
    changed.reserve(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
      auto item = walk<E>((*items)[i], path, step + 1, pointer + "/" + std::to_string(i), leaf);
      if (!item) return item;
      changed.push_back(std::move(*item));
    }
    return WireJSON::array(std::move(changed));
  }
  if (auto items = value.arrayValue()) {
    if (!isIndex(segment.text) || segment.text.size() > 18) return value;
    auto index = std::stoull(segment.text);
    if (index >= items->size()) return value;
    auto item = walk<E>((*items)[index], path, step + 1, pointer + "/" + segment.text, leaf);
    if (!item) return item;
    WireJSON::Array changed = *items;
    changed[index] = std::move(*item);
    return WireJSON::array(std::move(changed));
  }
  if (auto members = value.objectValue()) {
    for (std::size_t i = 0; i < members->size(); ++i) {
      if ((*members)[i].name != segment.text) continue;
      auto item = walk<E>((*members)[i].value, path, step + 1, pointer + "/" + escapeSegment(segment.text), leaf);
      if (!item) return item;
      WireJSON::Object changed = *members;
      changed[i].value = std::move(*item);
      return WireJSON::object(std::move(changed));
    }
  }
  return value;
}

template <class E>
std::expected<WireJSON, E> walk(const WireJSON& value, const std::vector<Segment>& path, const std::string& root,
                                const Leaf<E>& leaf) {
  return walk<E>(value, path, 0, root, leaf);
}

}  // namespace Tandro::Transit
