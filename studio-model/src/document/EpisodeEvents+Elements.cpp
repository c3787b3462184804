// List elements read whole where they start, without an event per member.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "base/JsonScanner.hpp"
#include "document/EpisodeEvents.hpp"

namespace VezuveVor {

using namespace JsonReader;

namespace {

// The closing quote of a string after its opening quote, when every byte in between is
// printable ASCII other than a backslash; nullptr otherwise.
[[gnu::always_inline]] inline const char* plainText(const char* p, const char* end) {
  p = plainEnd(p, end);
  return p != end && *p == '"' ? p : nullptr;
}

// The number of leading digits of the eight bytes in `word` (first byte lowest), with the bytes
// as digit values in `values`: a byte is a digit when its high nibble is 3 and its low nibble
// with 6 added stays below 16. A carry out of a byte that is no digit reaches only later bytes.
[[gnu::always_inline]] inline int leadingDigits(std::uint64_t word, std::uint64_t& values) {
  static_assert(std::endian::native == std::endian::little);
  values = word ^ 0x3030303030303030ull;
  const std::uint64_t other = (values | (values + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
  return other == 0 ? 8 : __builtin_ctzll(other) / 8;
}

// The value of the first `count` (1 to 8) digit values in `values`: shifted so that the bytes
// after them fall out and zeros lead, then combined in pairs, fours and eights.
[[gnu::always_inline]] inline std::uint64_t digitsValue(std::uint64_t values, int count) {
  std::uint64_t v = values << (8 * (8 - count));
  v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}

// The end of a non-negative integer of up to 18 digits as JSON writes it, with its value, when
// nothing that would make it another number follows; nullptr otherwise. Eight bytes are looked
// at a time while eight are left.
[[gnu::always_inline]] inline const char* plainInteger(const char* p, const char* end, std::int64_t& value) {
  static constexpr std::int64_t tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const char* start = p;
  std::int64_t n = 0;
  // Eighteen digits at most are taken, which never overflow; a nineteenth refuses the number below.
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    std::uint64_t values;
    const int digits = std::min<int>(leadingDigits(word, values), static_cast<int>(18 - (p - start)));
    if (digits > 0) {
      n = n * tens[digits] + static_cast<std::int64_t>(digitsValue(values, digits));
      p += digits;
    }
    if (digits < 8) break;
  }
  if (end - p < 8) {
    while (p != end && *p >= '0' && *p <= '9' && p - start < 18) n = n * 10 + (*p++ - '0');
  }
  const std::ptrdiff_t digits = p - start;
  if (digits == 0 || (digits > 1 && *start == '0')) return nullptr;
  if (p != end && (*p == '.' || *p == 'e' || *p == 'E' || (*p >= '0' && *p <= '9'))) return nullptr;
  value = n;
  return p;
}

// `text` made the bytes from `from` to `to`; one of 8 to 16 bytes (an identifier the studio
// makes) by two overlapping word copies in place, without a call.
[[gnu::always_inline]] inline void copyText(std::string& text, const char* from, const char* to) {
  const auto n = static_cast<std::size_t>(to - from);
  if (n < 8 || n > 16) {
    text.assign(from, n);
    return;
  }
  text.resize_and_overwrite(n, [from, n](char* bytes, std::size_t) {
    std::memcpy(bytes, from, 8);
    std::memcpy(bytes + n - 8, from + n - 8, 8);
    return n;
  });
}

// A list element as the episode's writer lays it out: each literal followed by the member's
// value read into its field (text when the literal ends with a quote), the last literal closing it.
struct Step {
  // The literal's bytes, padded, so that a comparison reads them whole.
  struct Literal {
    alignas(16) char bytes[32] = {};
    std::size_t size = 0;
    template <std::size_t N>
    constexpr Literal(const char (&text)[N]) : size(N - 1) {
      static_assert(N - 1 < sizeof bytes);
      for (std::size_t i = 0; i + 1 < N; ++i) bytes[i] = text[i];
    }
    std::string_view view() const { return {bytes, size}; }
  };
  Literal literal;
  int field;
};

// Whether the bytes at `q` begin with the literal.
[[gnu::always_inline]] inline bool startsWith(const char* q, const char* end, const Step::Literal& literal) {
  static_assert(sizeof literal.bytes == 32);
#if defined(__SSE2__)
  if (end - q >= 32) {
    const auto* own = reinterpret_cast<const __m128i*>(literal.bytes);
    const auto* at = reinterpret_cast<const __m128i*>(q);
    const auto low = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at), own[0])));
    const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + 1), own[1])));
    const std::uint32_t wanted = (std::uint32_t{1} << literal.size) - 1;
    return ((low | high << 16) & wanted) == wanted;
  }
#endif
  return static_cast<std::size_t>(end - q) >= literal.size && std::memcmp(q, literal.bytes, literal.size) == 0;
}

constexpr Step sourceSteps[] = {{"{\n      \"channels\" : ", 3}, {",\n      \"file\" : \"", 2},
                                {"\",\n      \"frames\" : ", 4},  {",\n      \"id\" : \"", 0},
                                {"\",\n      \"kind\" : \"", 1},   {"\",\n      \"name\" : \"", 5},
                                {"\"\n    }", -1}};
constexpr Step takeSteps[] = {{"{\n      \"from\" : ", 4},       {",\n      \"id\" : \"", 0},
                              {"\",\n      \"source\" : \"", 1}, {"\",\n      \"start\" : ", 3},
                              {",\n      \"to\" : ", 5},         {",\n      \"track\" : \"", 2},
                              {"\"\n    }", -1}};
constexpr Step cutSteps[] = {{"{\n      \"end\" : ", 1}, {",\n      \"start\" : ", 0}, {"\n    }", -1}};
constexpr Step markSteps[] = {{"{\n      \"at\" : ", 2},
                              {",\n      \"id\" : \"", 0},
                              {"\",\n      \"kind\" : \"", 1},
                              {"\"\n    }", -1}};

}  // namespace

const char* EpisodeEvents::written(const char* q, const char* end) {
  std::span<const Step> steps;
  switch (reading_) {
    case List::sources:
      steps = sourceSteps;
      break;
    case List::takes:
      steps = takeSteps;
      break;
    case List::cuts:
      steps = cutSteps;
      break;
    default:
      steps = markSteps;
      break;
  }
  for (const Step& step : steps) {
    if (!startsWith(q, end, step.literal)) return nullptr;
    const std::string_view literal = step.literal.view();
    q += literal.size();
    if (step.field < 0) return q;
    Value& f = fields_[step.field];
    if (literal.back() == '"') {
      const char* textEnd = plainText(q, end);
      if (textEnd == nullptr) return nullptr;
      copyText(f.text, q, textEnd);
      f.kind = Value::Kind::string;
      q = textEnd;
    } else {
      q = plainInteger(q, end, f.integer);
      if (q == nullptr) return nullptr;
      f.kind = Value::Kind::integer;
    }
  }
  return nullptr;
}

const char* EpisodeEvents::members(const char* q, const char* end) {
  for (auto& f : fields_) f.kind = Value::Kind::missing;
  ++q;
  for (;;) {
    q = blankEnd(q, end);
    if (q == end || *q != '"') return nullptr;
    const char* keyEnd = plainText(q + 1, end);
    if (keyEnd == nullptr) return nullptr;
    const int index = fieldIndex(std::string_view(q + 1, static_cast<std::size_t>(keyEnd - q - 1)));
    if (index < 0) return nullptr;
    q = blankEnd(keyEnd + 1, end);
    if (q == end || *q != ':') return nullptr;
    q = blankEnd(q + 1, end);
    if (q == end) return nullptr;
    Value& f = fields_[index];
    if (*q == '"') {
      const char* textEnd = plainText(q + 1, end);
      if (textEnd == nullptr) return nullptr;
      f.text.assign(q + 1, textEnd);
      f.kind = Value::Kind::string;
      q = textEnd + 1;
    } else {
      q = plainInteger(q, end, f.integer);
      if (q == nullptr) return nullptr;
      f.kind = Value::Kind::integer;
    }
    q = blankEnd(q, end);
    if (q == end) return nullptr;
    if (*q == '}') return q + 1;
    if (*q != ',') return nullptr;
    ++q;
  }
}

namespace {

// The literals of a cut and a mark as the writer lays them out, and what lies between elements.
constexpr Step::Literal cutEnd{"{\n      \"end\" : "}, cutStart{",\n      \"start\" : "}, cutClose{"\n    }"};
constexpr Step::Literal markAt{"{\n      \"at\" : "}, markId{",\n      \"id\" : \""},
    markKindAt{"\",\n      \"kind\" : \""}, markClose{"\"\n    }"};
constexpr Step::Literal between{",\n    "};

}  // namespace

const char* EpisodeEvents::writtenCuts(const char* q, const char* end) {
  const char* taken = nullptr;
  for (;;) {
    std::int64_t endFrame = 0;
    std::int64_t startFrame = 0;
    if (!startsWith(q, end, cutEnd)) return taken;
    const char* r = plainInteger(q + cutEnd.size, end, endFrame);
    if (r == nullptr || !startsWith(r, end, cutStart)) return taken;
    r = plainInteger(r + cutStart.size, end, startFrame);
    if (r == nullptr || !startsWith(r, end, cutClose)) return taken;
    r += cutClose.size;
    if (!failure_) {
      // No more elements of this size than the bytes left can hold: one allocation, no moves.
      if (cuts_.empty()) cuts_.reserve(static_cast<std::size_t>(end - q) / static_cast<std::size_t>(r - q + between.size));
      cuts_.push_back(Cut{startFrame, endFrame});
    }
    ++index_;
    taken = r;
    if (!startsWith(taken, end, between)) return taken;
    q = taken + between.size;
  }
}

const char* EpisodeEvents::writtenMarks(const char* q, const char* end) {
  const char* taken = nullptr;
  for (;;) {
    std::int64_t at = 0;
    if (!startsWith(q, end, markAt)) return taken;
    const char* r = plainInteger(q + markAt.size, end, at);
    if (r == nullptr || !startsWith(r, end, markId)) return taken;
    const char* id = r + markId.size;
    r = plainText(id, end);
    if (r == nullptr || !startsWith(r, end, markKindAt)) return taken;
    const char* idEnd = r;
    r += markKindAt.size;
    // A kind of another name goes through the events, which name it in their failure.
    const auto kind = markKind(std::string_view(r, std::min<std::size_t>(6, static_cast<std::size_t>(end - r))));
    if (!kind || !startsWith(r + 6, end, markClose)) return taken;
    r += 6 + markClose.size;
    if (!failure_) {
      if (marks_.empty()) marks_.reserve(static_cast<std::size_t>(end - q) / static_cast<std::size_t>(r - q + between.size));
      // Made in its place, so that the identifier's bytes are copied once.
      Mark& mark = marks_.emplace_back();
      mark.kind = *kind;
      mark.at = at;
      copyText(mark.id.value, id, idEnd);
    }
    ++index_;
    taken = r;
    if (!startsWith(taken, end, between)) return taken;
    q = taken + between.size;
  }
}

bool EpisodeEvents::element(const char*& p, const char* end) {
  if (reading_ == List::none || tree_.depth() != listDepth || *p != '{' || !tree_.roomFor(1)) return false;
  if (byValue() && failure_) return false;
  // The long lists, a run of elements at a time while they are laid out as the writer lays them.
  if (reading_ == List::cuts || reading_ == List::marks) {
    const char* q = reading_ == List::cuts ? writtenCuts(p, end) : writtenMarks(p, end);
    if (q != nullptr) {
      p = q;
      return true;
    }
  }
  for (auto& f : fields_) f.kind = Value::Kind::missing;
  const char* q = written(p, end);
  if (q == nullptr) q = members(p, end);
  if (q == nullptr) return false;
  if (byValue()) {
    // Room up front for as many more of this size as the bytes left could hold, within bounds,
    // so that the records are not moved as the list grows.
    const bool sources = reading_ == List::sources;
    if (sources ? sources_.empty() : takes_.empty()) {
      const auto room = std::min<std::size_t>(static_cast<std::size_t>(end - p) / static_cast<std::size_t>(q - p), 256);
      if (sources)
        sources_.reserve(room);
      else
        takes_.reserve(room);
    }
    if (!plainRecord()) return false;
  } else {
    finishElement();
  }
  p = q;
  return true;
}

bool EpisodeEvents::plainRecord() {
  const auto text = [this](int i) -> std::string& { return fields_[i].text; };
  const auto copy = [&text](std::string& to, int i) {
    const std::string& from = text(i);
    copyText(to, from.data(), from.data() + from.size());
  };
  const auto has = [this](int first, int last, Value::Kind kind) {
    for (int i = first; i <= last; ++i)
      if (fields_[i].kind != kind) return false;
    return true;
  };
  if (reading_ == List::sources) {
    if (!has(0, 2, Value::Kind::string) || !has(3, 4, Value::Kind::integer) || !has(5, 5, Value::Kind::string))
      return false;
    const auto kind = sourceKind(text(1));
    if (!kind || fields_[3].integer > std::numeric_limits<int>::max()) return false;
    // Made in its place, each text copied once from its field, which keeps its storage.
    Source& source = sources_.emplace_back();
    copy(source.id.value, 0);
    source.kind = *kind;
    copy(source.file, 2);
    source.channels = static_cast<int>(fields_[3].integer);
    source.frames = fields_[4].integer;
    copy(source.name, 5);
  } else {
    if (!has(0, 2, Value::Kind::string) || !has(3, 5, Value::Kind::integer)) return false;
    if (fields_[6].kind != Value::Kind::missing && fields_[6].kind != Value::Kind::string) return false;
    Take& take = takes_.emplace_back();
    copy(take.id.value, 0);
    copy(take.source.value, 1);
    copy(take.track.value, 2);
    take.start = fields_[3].integer;
    take.from = fields_[4].integer;
    take.to = fields_[5].integer;
    if (fields_[6].kind == Value::Kind::string) copy(take.part.emplace().value, 6);
  }
  ++index_;
  return true;
}

}  // namespace VezuveVor
