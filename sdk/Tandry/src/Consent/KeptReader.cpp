#include "Consent/KeptReader.hpp"

#include "Tandry/Text/TandryJSON.hpp"

#include <array>
#include <cstdint>
#include <limits>

namespace Tandry {

namespace {

// Thrown at anything outside the plain form: the reader answers none.
struct NotPlain {};

// Nesting allowed inside the region and the key list, well within every parser's limit.
constexpr int recordDepth = 16;

template <std::size_t N>
int indexOf(const std::array<std::string_view, N>& names, std::string_view name) {
  // Length and first letter first: most names differ in them, and they need no call to compare.
  for (std::size_t index = 0; index < N; ++index)
    if (names[index].size() == name.size() && !name.empty() && names[index][0] == name[0] && names[index] == name)
      return static_cast<int>(index);
  throw NotPlain{};
}

// Each member of an object once: a bit per member seen.
struct Seen {
  unsigned bits = 0;
  void mark(int index) {
    const unsigned bit = 1u << index;
    if (bits & bit) throw NotPlain{};
    bits |= bit;
  }
  bool has(int index) const { return bits & (1u << index); }
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Kept document() {
    static constexpr std::array<std::string_view, 12> names = {
        "whose", "install", "resetAt", "choices", "unsent", "done", "void", "unvoid", "link", "region", "keys", "unknown"};
    enum { whose, install, resetAt, choices, unsent, done, voided, unvoid, link, region, keys, unknown };
    Kept kept;
    Seen seen;
    object([&](std::string_view name) {
      const int index = indexOf(names, name);
      seen.mark(index);
      // A null member reads as an absent one; the two required ones may be neither.
      if (null()) {
        if (index == choices || index == unsent) throw NotPlain{};
        return;
      }
      switch (index) {
        case whose: kept.whose = text(); break;
        case install: kept.install = text(); break;
        case resetAt: kept.resetAt = integer(); break;
        case choices: readChoices(kept.choices); break;
        case unsent: array([&] { kept.unsent.push_back(unsentItem()); }); break;
        case done: kept.done = texts(); break;
        case voided: kept.voided = texts(); break;
        case unvoid: kept.unvoid = texts(); break;
        case link: kept.link = text(); break;
        case region: kept.region = record<AuthAPI::ConsentRegion>(); break;
        case keys:
          kept.keys.emplace();
          array([&] { kept.keys->push_back(record<AuthAPI::ConsentKey>()); });
          break;
        case unknown: kept.unknown = mark(); break;
        default: throw NotPlain{};
      }
    });
    if (!seen.has(choices) || !seen.has(unsent)) throw NotPlain{};
    space();
    if (at_ != text_.size()) throw NotPlain{};
    return kept;
  }

 private:
  static bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  void space() {
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
  }
  char peek() {
    space();
    if (at_ >= text_.size()) throw NotPlain{};
    return text_[at_];
  }
  void expect(char c) {
    if (peek() != c) throw NotPlain{};
    ++at_;
  }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool word(std::string_view literal) {
    if (text_.substr(at_, literal.size()) != literal) return false;
    at_ += literal.size();
    return true;
  }
  bool null() { return peek() == 'n' && word("null"); }

  // The members of an object, each name handed to `member` before its value is read (the name may
  // not outlive the value's reading).
  template <class Member>
  void object(Member member) {
    expect('{');
    if (take('}')) return;
    do {
      auto name = string();
      expect(':');
      member(name);
    } while (take(','));
    expect('}');
  }

  template <class Element>
  void array(Element element) {
    expect('[');
    if (take(']')) return;
    do element();
    while (take(','));
    expect(']');
  }

  // A string's text: a view into the document when it has no escapes, else into scratch.
  std::string_view string() {
    expect('"');
    const std::size_t start = at_;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') return text_.substr(start, at_++ - start);
      if (c == '\\') break;
      if (c < 0x20 || c >= 0x80) throw NotPlain{};
      ++at_;
    }
    scratch_.assign(text_.substr(start, at_ - start));
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return scratch_;
      if (c < 0x20 || c >= 0x80) throw NotPlain{};
      if (c != '\\') {
        scratch_ += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) throw NotPlain{};
      // Every escape but \u, which the parsers may judge apart on lone surrogates.
      switch (text_[at_++]) {
        case '"': scratch_ += '"'; break;
        case '\\': scratch_ += '\\'; break;
        case '/': scratch_ += '/'; break;
        case 'b': scratch_ += '\b'; break;
        case 'f': scratch_ += '\f'; break;
        case 'n': scratch_ += '\n'; break;
        case 'r': scratch_ += '\r'; break;
        case 't': scratch_ += '\t'; break;
        default: throw NotPlain{};
      }
    }
    throw NotPlain{};
  }

  std::string text() { return std::string(string()); }

  // A whole number written as one, that a 64-bit integer holds.
  std::int64_t integer() {
    space();
    const bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    const std::size_t start = at_;
    std::uint64_t value = 0;
    // Nineteen digits never overflow 64 bits unsigned; more are never a 64-bit integer.
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      if (at_ - start == 19) throw NotPlain{};
      value = value * 10 + static_cast<std::uint64_t>(text_[at_++] - '0');
    }
    const std::size_t digits = at_ - start;
    if (digits == 0 || (text_[start] == '0' && (digits > 1 || negative))) throw NotPlain{};
    if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) throw NotPlain{};
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (value > limit) throw NotPlain{};
    return negative ? static_cast<std::int64_t>(~value + 1) : static_cast<std::int64_t>(value);
  }

  bool boolean() {
    const char c = peek();
    if (c == 't' && word("true")) return true;
    if (c == 'f' && word("false")) return false;
    throw NotPlain{};
  }

  Stored state() {
    auto parsed = storedState(string());
    if (!parsed) throw NotPlain{};
    return *parsed;
  }

  std::vector<std::string> texts() {
    std::vector<std::string> list;
    array([&] { list.push_back(text()); });
    return list;
  }

  // An optional member's value: null reads as absent. (A required one's reader refuses null.)
  template <class Read>
  auto optional(Read read) -> std::optional<decltype(read())> {
    if (null()) return std::nullopt;
    return read();
  }

  void readChoices(std::map<std::string, Entry>& choices) {
    object([&](std::string_view name) {
      std::string key(name);
      // In ascending order, so each key once and each at the end.
      if (!choices.empty() && !(choices.rbegin()->first < key)) throw NotPlain{};
      Entry read = entry();
      choices.emplace_hint(choices.end(), std::move(key), std::move(read));
    });
  }

  Entry entry() {
    static constexpr std::array<std::string_view, 6> names = {"state",        "source",       "chosenAt",
                                                              "textVersion", "lastDeniedAt", "provisional"};
    Entry read;
    Seen seen;
    object([&](std::string_view name) {
      const int index = indexOf(names, name);
      seen.mark(index);
      switch (index) {
        case 0: read.state = state(); break;
        case 1: read.source = text(); break;
        case 2: read.chosenAt = integer(); break;
        case 3: read.textVersion = optional([&] { return text(); }); break;
        case 4: read.lastDeniedAt = optional([&] { return integer(); }); break;
        case 5: read.provisional = optional([&] { return boolean(); }); break;
        default: throw NotPlain{};
      }
    });
    if (!seen.has(0) || !seen.has(1) || !seen.has(2)) throw NotPlain{};
    return read;
  }

  Unsent unsentItem() {
    static constexpr std::array<std::string_view, 7> names = {"key",  "state", "chosenAt", "textVersion",
                                                              "user", "device", "alone"};
    Unsent read;
    Seen seen;
    object([&](std::string_view name) {
      const int index = indexOf(names, name);
      seen.mark(index);
      switch (index) {
        case 0: read.key = text(); break;
        case 1: read.state = state(); break;
        case 2: read.chosenAt = integer(); break;
        case 3: read.textVersion = optional([&] { return text(); }); break;
        case 4: read.user = optional([&] { return text(); }); break;
        case 5: read.device = optional([&] { return text(); }); break;
        case 6: read.alone = optional([&] { return boolean(); }); break;
        default: throw NotPlain{};
      }
    });
    if (!seen.has(0) || !seen.has(1) || !seen.has(2)) throw NotPlain{};
    return read;
  }

  Mark mark() {
    static constexpr std::array<std::string_view, 2> names = {"on", "w"};
    Mark read;
    Seen seen;
    object([&](std::string_view name) {
      const int index = indexOf(names, name);
      seen.mark(index);
      if (index == 0)
        read.on = boolean();
      else
        read.w = integer();
    });
    if (!seen.has(0) || !seen.has(1)) throw NotPlain{};
    return read;
  }

  // A record of the contract, read by its own decoder from the value's text, which holds no
  // number but whole ones.
  template <class Record>
  Record record() {
    space();
    const std::size_t start = at_;
    skip(0);
    auto parsed = TandryJSON::parse(text_.substr(start, at_ - start));
    if (!parsed) throw NotPlain{};
    try {
      return parsed->get<Record>();
    } catch (...) {
      throw NotPlain{};
    }
  }

  void skip(int depth) {
    if (depth > recordDepth) throw NotPlain{};
    const char c = peek();
    if (c == '{') {
      object([&](std::string_view) { skip(depth + 1); });
    } else if (c == '[') {
      array([&] { skip(depth + 1); });
    } else if (c == '"') {
      string();
    } else if (c == 't' || c == 'f') {
      boolean();
    } else if (!null()) {
      integer();
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string scratch_;
};

}  // namespace

std::optional<Kept> readPlainKept(std::string_view bytes) {
  try {
    return Reader(bytes).document();
  } catch (const NotPlain&) {
    return std::nullopt;
  }
}

}  // namespace Tandry
