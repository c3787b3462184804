#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "VezuveVor/base/JsonReader.hpp"
#include "VezuveVor/document/Mark.hpp"
#include "VezuveVor/document/Source.hpp"
#include "VezuveVor/document/Take.hpp"
#include "VezuveVor/time/Cut.hpp"
#include "base/JsonTreeBuilder.hpp"

namespace VezuveVor {

// Parser events of an episode document. The episode's long lists, "cuts" and "marks", and the
// "sources" and "takes" a library row needs are read straight into records as they stream past;
// everything else becomes a JSON value for the record readers. An element of sources or takes
// that is not read whole where it starts (element) becomes a value of its own for its record
// reader. A list read here fails with the same text, at the same key path, as reading it from
// the value would.
class EpisodeEvents {
 public:
  using Json = nlohmann::json;
  template <class T>
  using Read = JsonReader::Read<T>;

  // The lists read from the events; nothing for one that was missing, null or no array (the
  // value then holds it).
  struct Lists {
    std::optional<Read<std::vector<Source>>> sources;
    std::optional<Read<std::vector<Take>>> takes;
    std::optional<Read<std::vector<Cut>>> cuts;
    std::optional<Read<std::vector<Mark>>> marks;
  };

  EpisodeEvents(Json& root, int depthLimit) : root_(root), tree_(root, depthLimit) {}

  bool null();
  bool boolean(bool value);
  bool number_integer(std::int64_t value);
  bool number_unsigned(std::uint64_t value);
  bool number_float(double value, const std::string& text);
  bool string(std::string& value);
  bool binary(Json::binary_t& value);
  bool key(std::string& value);
  bool start_object(std::size_t size);
  bool end_object();
  bool start_array(std::size_t size);
  bool end_array();
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error);

  // A list element at `p` read whole, as its events would read it, when it is an object of
  // plain members written the usual way (keys the records read, integers of up to 18 digits,
  // text of printable ASCII without escapes) and, in sources and takes, a record as it stands;
  // `p` then follows it. False, with `p` where it was, for anything else, which the events
  // then read.
  bool element(const char*& p, const char* end);

  bool tooDeep() const { return tree_.tooDeep(); }
  Lists& lists() { return lists_; }

 private:
  enum class List { none, sources, takes, cuts, marks };

  // One member of a list element as the record readers would judge it.
  struct Value {
    enum class Kind { missing, string, integer, outOfRange, other };
    Kind kind = Kind::missing;
    std::int64_t integer = 0;
    std::string text;
  };

  // Array and object levels, counted from the document's top: the list's array is at 2, its
  // elements' members at 3.
  static constexpr int listDepth = 2;
  static constexpr int memberDepth = 3;

  static List listNamed(std::string_view key);
  bool pendingValue();
  // The end of the element at `q` read into the fields, as the episode's writer lays it out
  // (written) or as any plain members (members); nullptr for anything else.
  const char* written(const char* q, const char* end);
  const char* members(const char* q, const char* end);
  // The end of the run of cuts or marks from `q` laid out as the writer lays them out, each read
  // into its record, up to the first element laid out otherwise; nullptr when the first is.
  const char* writtenCuts(const char* q, const char* end);
  const char* writtenMarks(const char* q, const char* end);
  // Whether the list's elements are records read from values when not read whole.
  bool byValue() const { return reading_ == List::sources || reading_ == List::takes; }
  // The source or take of the members read whole, when they make one as they stand.
  bool plainRecord();
  void finishValueElement();
  bool scalar(Value::Kind kind, std::int64_t integer = 0, const std::string* text = nullptr);
  bool open();
  bool close();
  void elementFailed(std::string problem);
  void finishElement();
  void finishList();
  // The field a member of the list's elements is read into, or -1 for a member not read.
  int fieldIndex(std::string_view member) const;
  Value* field();

  Json& root_;
  JsonReader::JsonTreeBuilder tree_;
  Lists lists_;
  bool rootIsObject_ = false;
  List pending_ = List::none;
  std::string pendingKey_;
  List reading_ = List::none;
  // Within the list: the element's index, the first failure, the records so far.
  std::size_t index_ = 0;
  std::optional<std::string> failure_;
  std::vector<Cut> cuts_;
  std::vector<Mark> marks_;
  std::vector<Source> sources_;
  std::vector<Take> takes_;
  // An element of sources or takes being made into a value.
  Json elementValue_;
  std::optional<JsonReader::JsonTreeBuilder> elementTree_;
  // Within an element: whether it is an object, the member being read and its values.
  bool inElement_ = false;
  int member_ = -1;
  Value fields_[7];
};

}  // namespace VezuveVor
