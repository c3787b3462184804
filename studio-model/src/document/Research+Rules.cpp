/*
 * Answers questions about a Research and lists the rules it breaks. problems() goes through the
 * brief first and collects its note files, because the findings checked afterwards refer to those
 * files. isWebAddress parses with uriparser and decides which finding addresses are accepted.
 */
#include <uriparser/Uri.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/document/Research.hpp"
#include "VezuveVor/base/RuleTexts.hpp"

namespace VezuveVor {

// Topic, brief, why and read are not looked at, so a research with only those filled in is still
// blank.
bool Research::isBlank() const {
  return VezuveVor::isBlank(angle) && sources.empty() && conflicts.empty() && questions.empty();
}

// Goes one past the largest number and does not fill gaps: 1, 2 and 5 give 6.
std::int64_t Research::nextNumber() const {
  if (sources.empty()) return 1;
  std::int64_t largest = std::numeric_limits<std::int64_t>::min();
  for (const Finding& finding : sources) largest = std::max(largest, finding.number);
  // The largest possible number leaves no next one; it stays where it is rather than wrap.
  if (largest == std::numeric_limits<std::int64_t>::max()) return largest;
  return largest + 1;
}

// The first match wins if numbers repeat. The pointer leads into sources and dangles once that
// vector reallocates or drops the element.
const Finding* Research::finding(std::int64_t number) const {
  for (const Finding& finding : sources)
    if (finding.number == number) return &finding;
  return nullptr;
}

bool Research::isWebAddress(std::string_view text) {
  UriUriA uri;
  const char* errorAt = nullptr;
  if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorAt) != URI_SUCCESS) return false;
  std::string scheme;
  // The scheme is copied and the host tested before the parsed URI's members are released below.
  if (uri.scheme.first != nullptr) scheme.assign(uri.scheme.first, uri.scheme.afterLast);
  bool hasHost = uri.hostText.first != nullptr && uri.hostText.afterLast > uri.hostText.first;
  uriFreeUriMembersA(&uri);
  // Schemes are case-insensitive, so "HTTPS" must match too; only ASCII letters are folded,
  // whatever the locale.
  std::ranges::transform(scheme, scheme.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return (scheme == "http" || scheme == "https") && hasHost;
}

namespace {

// notes/name, with exactly one non-empty name segment that is neither "." nor "..".
bool isInNotes(std::string_view file) {
  constexpr std::string_view folder = "notes/";
  if (!file.starts_with(folder)) return false;
  std::string_view name = file.substr(folder.size());
  // Refusing a slash keeps the name to one segment: "notes/a/b" leaves "a/b" and fails.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string placesText(const std::vector<Brief::Place>& places) {
  std::string text = "[";
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) text += ", ";
    text += ruleTexts::placePrefix;
    text += toString(places[i]);
  }
  return text + "]";
}

}  // namespace

std::vector<std::string> Research::problems() const {
  std::vector<std::string> problems;
  // Both 1 and 600 are allowed.
  if (brief.minutes < 1 || brief.minutes > 600)
    problems.push_back(std::string(ruleTexts::researchLength) + std::to_string(brief.minutes));
  if (read < 0) problems.push_back(std::string(ruleTexts::researchRead) + std::to_string(read));
  // Places must be strictly ascending in enum order, so duplicates fail too. The first bad pair
  // reports the whole list once; an empty list passes.
  for (std::size_t i = 1; i < brief.places.size(); ++i) {
    if (!(brief.places[i - 1] < brief.places[i])) {
      problems.push_back(std::string(ruleTexts::researchPlaces) + placesText(brief.places));
      break;
    }
  }

  std::unordered_set<std::string> files;
  // However many files repeat, a single text is added.
  bool noteTwice = false;
  for (const Note& note : brief.notes)
    if (!files.insert(note.file).second) noteTwice = true;
  if (noteTwice) problems.emplace_back(ruleTexts::noteAddedTwice);
  for (const Note& note : brief.notes)
    if (!isInNotes(note.file))
      problems.push_back(std::string(ruleTexts::note) + note.file + std::string(ruleTexts::outsideNotes));

  std::unordered_set<std::int64_t> numbers;
  for (const Finding& finding : sources) {
    std::string name = std::string(ruleTexts::finding) + std::to_string(finding.number);
    // insert returns false in second for a number seen before, so with 1, 2, 2 only the later 2 is
    // reported.
    bool repeated = !numbers.insert(finding.number).second;
    if (finding.number < 1 || repeated) problems.push_back(name);
    if (finding.year && (*finding.year < 0 || *finding.year > 9999))
      problems.push_back(name + std::string(ruleTexts::findingYear) + std::to_string(*finding.year));
    if (!finding.url.empty() && !isWebAddress(finding.url))
      problems.push_back(name + std::string(ruleTexts::findingAddress));
    // A finding may leave its note empty, but otherwise it must equal the file of one of the
    // brief's notes exactly.
    if (!finding.note.empty() && !files.contains(finding.note))
      problems.push_back(name + std::string(ruleTexts::findingNote));
  }
  return problems;
}

}  // namespace VezuveVor
