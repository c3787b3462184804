/*
 * Derives facts from a rundown's text: what is blank, the lines and words of a script, and the
 * source numbers cited in brackets. Parts judge themselves through their points and script lines,
 * and Rundown gathers citations from its parts. Nothing is cached, so each call scans the text
 * again.
 */
#include <charconv>
#include <optional>

#include "document/RundownText.hpp"
#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/document/Rundown.hpp"
#include "VezuveVor/base/Text.hpp"

namespace VezuveVor {

bool Point::isWritten() const { return !VezuveVor::isBlank(text); }

// A point with only a detail is neither written nor empty.
bool Point::isEmpty() const { return VezuveVor::isBlank(text) && VezuveVor::isBlank(detail); }

// Splits at line breaks, trims spaces and tabs and drops lines left empty, so "a", two breaks and
// "  b " give "a" and "b".
std::vector<std::string> Part::scriptLines() const {
  std::vector<std::string> lines;
  std::string_view rest = script;
  auto keep = [&](std::string_view segment) {
    std::string_view line = rundownText::trimSpacesAndTabs(segment);
    if (!line.empty()) lines.emplace_back(line);
  };
  const char* segmentStart = rest.data();
  // Going by grapheme treats a carriage return with its line feed as one break.
  for (std::string_view character : Text::graphemes(rest)) {
    if (rundownText::isLineBreak(Text::firstScalar(character))) {
      keep(std::string_view(segmentStart, std::size_t(character.data() - segmentStart)));
      segmentStart = character.data() + character.size();
    }
  }
  // The last line has no break after it, so it is kept here.
  keep(std::string_view(segmentStart, std::size_t(rest.data() + rest.size() - segmentStart)));
  return lines;
}

std::int64_t Part::scriptWords() const {
  std::int64_t words = 0;
  bool inWord = false;
  for (std::string_view character : Text::graphemes(script)) {
    bool space = Text::isWhiteSpace(Text::firstScalar(character));
    // A word is counted where it begins, so "one  two" gives 2 whatever the spacing.
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

bool Part::hasPoints() const {
  for (const Point& point : points)
    if (point.isWritten()) return true;
  return false;
}

bool Part::isScriptOnly() const { return !hasPoints() && !scriptLines().empty(); }

// Built on hasPoints(), so points that carry only a detail do not stop a part from being blank.
bool Part::isBlank() const {
  return VezuveVor::isBlank(title) && VezuveVor::isBlank(note) && !hasPoints() && scriptLines().empty();
}

// The pointer leads into parts and is valid only while that vector is left unchanged.
const Part* Rundown::part(const EntityID& id) const {
  for (const Part& part : parts)
    if (part.id == id) return &part;
  return nullptr;
}

namespace {

// Signs are refused too, so "-1" in brackets is no citation.
bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The numbers of one bracket's inside, or nothing when it is not a citation.
std::optional<std::vector<std::int64_t>> citedIn(std::string_view inside) {
  std::vector<std::int64_t> numbers;
  bool any = false;
  while (true) {
    std::size_t comma = inside.find(',');
    std::string_view segment = inside.substr(0, comma);
    // Segments of no length are skipped, so "1,,2" gives 1 and 2. A segment of spaces is not
    // skipped and makes the whole bracket no citation.
    if (!segment.empty()) {
      any = true;
      std::string_view trimmed = rundownText::trimSpacesAndTabs(segment);
      if (!isDigits(trimmed)) return std::nullopt;
      std::int64_t value = 0;
      auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
      // A number too large for 64 bits is dropped, yet the bracket still counts as a citation.
      if (error == std::errc{} && end == trimmed.data() + trimmed.size()) numbers.push_back(value);
    }
    if (comma == std::string_view::npos) break;
    inside.remove_prefix(comma + 1);
  }
  if (!any) return std::nullopt;
  return numbers;
}

}  // namespace

std::set<std::int64_t> Rundown::citations(std::string_view text) {
  std::set<std::int64_t> cited;
  std::size_t at = 0;
  while (true) {
    std::size_t open = text.find('[', at);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find(']', open + 1);
    // Without a closing bracket from here on, no later opening one can be closed either.
    if (close == std::string_view::npos) break;
    if (auto numbers = citedIn(text.substr(open + 1, close - open - 1))) {
      cited.insert(numbers->begin(), numbers->end());
      at = close + 1;
    } else {
      // Resuming just after the opening bracket finds nested ones: in "[see [3]]" the first try
      // reads "see [3" and fails, the second finds 3.
      at = open + 1;
    }
  }
  return cited;
}

std::set<std::int64_t> Rundown::citations() const {
  std::set<std::int64_t> cited;
  // Searches points, notes and scripts but not part titles; the set keeps a number cited twice
  // only once.
  auto add = [&](std::string_view text) { cited.merge(citations(text)); };
  for (const Part& part : parts) {
    for (const Point& point : part.points) {
      add(point.text);
      add(point.detail);
    }
    add(part.note);
    add(part.script);
  }
  return cited;
}

}  // namespace VezuveVor
