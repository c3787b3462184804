#include "document/EpisodeEvents.hpp"

#include <cstring>
#include <limits>
#include <utility>

namespace VezuveVor {

using namespace JsonReader;

namespace {

// The member reads of the record readers, on a value seen in the events.
template <class Value>
Read<std::int64_t> integerOf(const Value& value, std::string_view key) {
  switch (value.kind) {
    case Value::Kind::missing:
      return std::unexpected(at(key, "missing"));
    case Value::Kind::integer:
      return value.integer;
    case Value::Kind::outOfRange:
      return std::unexpected(at(key, "integer out of range"));
    default:
      return std::unexpected(at(key, "expected an integer"));
  }
}

// Whether a key is the word: a comparison of known length, which the compiler makes in place.
template <std::size_t N>
bool is(std::string_view text, const char (&word)[N]) {
  return text.size() == N - 1 && std::memcmp(text.data(), word, N - 1) == 0;
}

// Why a member is no string, or nothing when it is one.
template <class Value>
std::optional<std::string> notAString(const Value& value, std::string_view key) {
  if (value.kind == Value::Kind::missing) return at(key, "missing");
  if (value.kind != Value::Kind::string) return at(key, "expected a string");
  return std::nullopt;
}

}  // namespace

EpisodeEvents::List EpisodeEvents::listNamed(std::string_view key) {
  if (is(key, "sources")) return List::sources;
  if (is(key, "takes")) return List::takes;
  if (is(key, "cuts")) return List::cuts;
  if (is(key, "marks")) return List::marks;
  return List::none;
}

// A value for a top-level list key that is no array goes to the tree after its key.
bool EpisodeEvents::pendingValue() {
  if (pending_ == List::none) return true;
  pending_ = List::none;
  return tree_.key(pendingKey_);
}

int EpisodeEvents::fieldIndex(std::string_view member) const {
  switch (reading_) {
    case List::sources:
      if (is(member, "id")) return 0;
      if (is(member, "kind")) return 1;
      if (is(member, "file")) return 2;
      if (is(member, "channels")) return 3;
      if (is(member, "frames")) return 4;
      if (is(member, "name")) return 5;
      break;
    case List::takes:
      if (is(member, "id")) return 0;
      if (is(member, "source")) return 1;
      if (is(member, "track")) return 2;
      if (is(member, "start")) return 3;
      if (is(member, "from")) return 4;
      if (is(member, "to")) return 5;
      if (is(member, "part")) return 6;
      break;
    case List::cuts:
      if (is(member, "start")) return 0;
      if (is(member, "end")) return 1;
      break;
    case List::marks:
      if (is(member, "id")) return 0;
      if (is(member, "kind")) return 1;
      if (is(member, "at")) return 2;
      break;
    case List::none:
      break;
  }
  return -1;
}

EpisodeEvents::Value* EpisodeEvents::field() { return member_ < 0 ? nullptr : &fields_[member_]; }

void EpisodeEvents::elementFailed(std::string problem) {
  static constexpr const char* names[] = {"", "sources", "takes", "cuts", "marks"};
  if (!failure_) failure_ = within(names[static_cast<int>(reading_)], index_, problem);
}

bool EpisodeEvents::scalar(Value::Kind kind, std::int64_t integer, const std::string* text) {
  if (reading_ == List::none) return true;
  if (tree_.depth() == listDepth) {
    elementFailed("expected an object");
    ++index_;
  } else if (tree_.depth() == memberDepth && inElement_) {
    if (Value* f = field()) {
      f->kind = kind;
      f->integer = integer;
      if (text != nullptr) f->text.assign(*text);
    }
  }
  return true;
}

void EpisodeEvents::finishElement() {
  inElement_ = false;
  if (failure_) {
    ++index_;
    return;
  }
  if (reading_ == List::cuts) {
    auto start = integerOf(fields_[0], "start");
    if (!start) return elementFailed(start.error());
    auto end = integerOf(fields_[1], "end");
    if (!end) return elementFailed(end.error());
    cuts_.push_back(Cut{*start, *end});
  } else {
    if (auto problem = notAString(fields_[0], "id")) return elementFailed(std::move(*problem));
    if (auto problem = notAString(fields_[1], "kind")) return elementFailed(std::move(*problem));
    const std::string& kindText = fields_[1].text;
    auto kind = markKind(kindText);
    if (!kind) return elementFailed(at("kind", "unknown case \"" + kindText + "\""));
    auto atFrame = integerOf(fields_[2], "at");
    if (!atFrame) return elementFailed(atFrame.error());
    marks_.push_back(Mark{EntityID{std::move(fields_[0].text)}, *kind, *atFrame});
  }
  ++index_;
}

void EpisodeEvents::finishValueElement() {
  elementTree_.reset();
  if (!failure_) {
    if (reading_ == List::sources) {
      auto read = Source::fromJson(elementValue_);
      if (read) sources_.push_back(std::move(*read));
      else elementFailed(std::move(read.error()));
    } else {
      auto read = Take::fromJson(elementValue_);
      if (read) takes_.push_back(std::move(*read));
      else elementFailed(std::move(read.error()));
    }
  }
  elementValue_ = Json{};
  ++index_;
}

namespace {

// The list read, or its first failure; the records are taken.
template <class T>
void keep(std::optional<Read<std::vector<T>>>& list, std::vector<T>& records, std::optional<std::string>& failure) {
  if (failure)
    list = std::unexpected(std::move(*failure));
  else
    list = std::move(records);
  records = {};
}

}  // namespace

void EpisodeEvents::finishList() {
  if (reading_ == List::sources) {
    keep(lists_.sources, sources_, failure_);
  } else if (reading_ == List::takes) {
    keep(lists_.takes, takes_, failure_);
  } else if (reading_ == List::cuts) {
    keep(lists_.cuts, cuts_, failure_);
  } else {
    keep(lists_.marks, marks_, failure_);
  }
  failure_.reset();
  reading_ = List::none;
}

// An array or object opened inside a list.
bool EpisodeEvents::open() {
  if (!tree_.enter()) return false;
  return true;
}

bool EpisodeEvents::close() {
  tree_.leave();
  return true;
}

bool EpisodeEvents::null() {
  if (elementTree_) return elementTree_->null();
  if (reading_ != List::none) return scalar(Value::Kind::missing);
  return pendingValue() && tree_.null();
}

bool EpisodeEvents::boolean(bool value) {
  if (elementTree_) return elementTree_->boolean(value);
  if (reading_ != List::none) return scalar(Value::Kind::other);
  return pendingValue() && tree_.boolean(value);
}

bool EpisodeEvents::number_integer(std::int64_t value) {
  if (elementTree_) return elementTree_->number_integer(value);
  if (reading_ != List::none) return scalar(Value::Kind::integer, value);
  return pendingValue() && tree_.number_integer(value);
}

bool EpisodeEvents::number_unsigned(std::uint64_t value) {
  if (elementTree_) return elementTree_->number_unsigned(value);
  if (reading_ != List::none) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return scalar(Value::Kind::outOfRange);
    }
    return scalar(Value::Kind::integer, static_cast<std::int64_t>(value));
  }
  return pendingValue() && tree_.number_unsigned(value);
}

bool EpisodeEvents::number_float(double value, const std::string& text) {
  if (elementTree_) return elementTree_->number_float(value, text);
  if (reading_ != List::none) return scalar(Value::Kind::other);
  return pendingValue() && tree_.number_float(value, text);
}

bool EpisodeEvents::string(std::string& value) {
  if (elementTree_) return elementTree_->string(value);
  if (reading_ != List::none) return scalar(Value::Kind::string, 0, &value);
  return pendingValue() && tree_.string(value);
}

bool EpisodeEvents::binary(Json::binary_t& value) {
  if (elementTree_) return elementTree_->binary(value);
  if (reading_ != List::none) return scalar(Value::Kind::other);
  return pendingValue() && tree_.binary(value);
}

bool EpisodeEvents::key(std::string& value) {
  if (elementTree_) return elementTree_->key(value);
  if (reading_ != List::none) {
    if (tree_.depth() == memberDepth && inElement_) member_ = fieldIndex(value);
    return true;
  }
  if (rootIsObject_ && tree_.depth() == 1 && (pending_ = listNamed(value)) != List::none) {
    // The last of repeated keys counts, as in a JSON value.
    switch (pending_) {
      case List::sources:
        lists_.sources.reset();
        break;
      case List::takes:
        lists_.takes.reset();
        break;
      case List::cuts:
        lists_.cuts.reset();
        break;
      default:
        lists_.marks.reset();
        break;
    }
    root_.erase(value);
    pendingKey_ = value;
    return true;
  }
  return tree_.key(value);
}

bool EpisodeEvents::start_object(std::size_t size) {
  if (elementTree_) return open() && elementTree_->start_object(size);
  if (reading_ != List::none) {
    if (tree_.depth() == listDepth && byValue()) {
      elementValue_ = Json{};
      elementTree_.emplace(elementValue_, std::numeric_limits<int>::max());
      return open() && elementTree_->start_object(size);
    }
    if (tree_.depth() == listDepth) {
      inElement_ = true;
      member_ = -1;
      for (auto& f : fields_) f.kind = Value::Kind::missing;
    } else if (tree_.depth() == memberDepth && inElement_) {
      if (Value* f = field()) f->kind = Value::Kind::other;
    }
    return open();
  }
  if (tree_.depth() == 0) rootIsObject_ = true;
  return pendingValue() && tree_.start_object(size);
}

bool EpisodeEvents::end_object() {
  if (elementTree_) {
    close();
    const bool ended = elementTree_->end_object();
    if (tree_.depth() == listDepth) finishValueElement();
    return ended;
  }
  if (reading_ != List::none) {
    close();
    if (tree_.depth() == listDepth && inElement_) finishElement();
    return true;
  }
  return tree_.end_object();
}

bool EpisodeEvents::start_array(std::size_t size) {
  if (elementTree_) return open() && elementTree_->start_array(size);
  if (reading_ != List::none) {
    if (tree_.depth() == listDepth) {
      elementFailed("expected an object");
    } else if (tree_.depth() == memberDepth && inElement_) {
      if (Value* f = field()) f->kind = Value::Kind::other;
    }
    return open();
  }
  if (pending_ != List::none) {
    reading_ = pending_;
    pending_ = List::none;
    index_ = 0;
    failure_.reset();
    return open();
  }
  return tree_.start_array(size);
}

bool EpisodeEvents::end_array() {
  if (elementTree_) {
    close();
    return elementTree_->end_array();
  }
  if (reading_ != List::none) {
    close();
    if (tree_.depth() == 1)
      finishList();
    else if (tree_.depth() == listDepth)
      ++index_;  // an element that was an array
    return true;
  }
  return tree_.end_array();
}

bool EpisodeEvents::parse_error(std::size_t position, const std::string& token,
                                const nlohmann::detail::exception& error) {
  return tree_.parse_error(position, token, error);
}

}  // namespace VezuveVor
