#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace Corvane::SpokenLanguages {

struct Language {
  std::string code;  // "" for the language detected
  QString label;
  bool operator==(const Language&) const = default;
};

struct Offered {
  std::vector<Language> chips;  // "Detect it", then the commonest heard, and the one chosen
  std::vector<Language> more;   // every other language heard, by name
};

// The languages Whisper hears, commonest first (the order of its own table, by how much of each
// it was trained on).
const std::vector<std::string>& whisper();

// The spoken-language choice: what a recogniser here `hears`, the commonest first as chips (at
// most `chips` of them beside "Detect it"), the language `chosen` for the episode among them
// whatever it is, the rest to choose from by name. Names are the languages' own English names.
// Three chips and the menu fit the record deck's foot beside the Producer at the smallest window.
Offered offered(const std::function<bool(const std::string&)>& hears, const std::string& chosen,
                std::size_t chips = 3);

}  // namespace Corvane::SpokenLanguages
