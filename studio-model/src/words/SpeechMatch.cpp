/*
 * Brings heard and written text to a common form and compares it word by word. words() lowercases,
 * removes marks and splits; same() and isTelling() work on its output, the first tolerating
 * different endings, the second rejecting words too short or frequent to identify a place in a
 * text. tellingWords() chains splitting and filtering for a run of heard words.
 */
#include "VezuveVor/words/SpeechMatch.hpp"

#include "VezuveVor/base/Text.hpp"

namespace VezuveVor::SpeechMatch {

// Lookups are exact, so an entry must be spelled as words() returns it: "cok" and "degil", not the
// marked Turkish spellings. The views point at string literals, which live as long as the program.
const std::unordered_set<std::string_view>& common() {
  static const std::unordered_set<std::string_view> set{
      "ama",    "ancak",  "arada",     "aslinda", "bana",   "baska",  "belki", "ben",   "benim",  "beni",   "bile",
      "bir",    "biraz",  "birsey",    "biz",     "bize",   "bizim",  "boyle", "bu",    "buna",   "bunu",   "bunlar",
      "burada", "butun",  "cok",       "cunku",   "daha",   "degil",  "diye",  "dedi",  "diyor",  "eger",   "evet",
      "falan",  "gibi",   "gercekten", "gene",    "hala",   "hani",   "hayir", "hem",   "hep",    "her",    "herkes",
      "hic",    "icin",   "ile",       "ise",     "iste",   "kadar",  "kendi", "kim",   "kimse",  "mesela", "nasil",
      "ne",     "neden",  "nedir",     "niye",    "olan",   "olarak", "oldu",  "olur",  "olsun",  "ona",    "onlar",
      "onu",    "onun",   "oyle",      "peki",    "sadece", "sana",   "sen",   "senin", "seni",   "sey",    "seyi",
      "seyler", "simdi",  "siz",       "size",    "sizin",  "sonra",  "soyle", "sunu",  "tabi",   "tabii",  "tamam",
      "tum",    "var",    "vardi",     "ve",      "veya",   "yani",   "yine",  "yok",   "zaten",  "once",   "uzerine",
      "zaman",  "about",  "actually",  "after",   "again",  "all",    "also",  "and",   "any",    "are",    "because",
      "been",   "before", "but",       "can",     "could",  "did",    "does",  "doing", "don",    "for",    "from",
      "get",    "got",    "had",       "has",     "have",   "her",    "here",  "him",   "his",    "how",    "into",
      "its",    "just",   "know",      "like",    "mean",   "more",   "much",  "not",   "now",    "okay",   "one",
      "our",    "out",    "really",    "right",   "said",   "say",    "says",  "she",   "should", "some",   "than",
      "that",   "the",    "their",     "them",    "then",   "there",  "these", "they",  "thing",  "things", "think",
      "this",   "those",  "very",      "was",     "way",    "well",   "were",  "what",  "when",   "where",  "which",
      "who",    "why",    "will",      "with",    "would",  "yeah",   "yes",   "you",   "your"};
  return set;
}

std::vector<std::string> words(std::string_view text, std::string_view language) {
  // The language matters for capital I, which Turkish lowers to ı and English to i. An empty
  // language is treated as English.
  std::string lowered = Text::lower(text, language.empty() ? std::string_view("en") : language);
  std::string folded = Text::foldMarks(lowered);
  std::string plain;
  plain.reserve(folded.size());
  for (std::size_t i = 0; i < folded.size();) {
    if (folded.compare(i, 2, "\xC4\xB1") == 0) {  // dotless ı, which folding keeps
      plain += 'i';
      i += 2;
    } else {
      plain += folded[i++];
    }
  }
  std::vector<std::string> out;
  for (std::string_view piece : Text::splitLettersAndNumbers(plain)) out.emplace_back(piece);
  return out;
}

namespace {

// Characters judged as user-perceived characters.
std::vector<std::string_view> characters(std::string_view word) { return Text::graphemes(word); }

bool beginsWithNumber(std::string_view word) { return !word.empty() && Text::isNumber(Text::firstScalar(word)); }

}  // namespace

// Accepts two words that differ only in their endings. Five shared leading characters are enough:
// "kitap" and "kitaplar" match. Four are enough only if the shorter word has no more: "word" and
// "words" match, but "table" and "tabla" do not, since both have five.
bool same(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Numbers must be equal in full; by the prefix rule 10000 and 100000 would pass as the same.
  if (beginsWithNumber(a) || beginsWithNumber(b)) return false;
  auto x = characters(a), y = characters(b);
  std::size_t prefix = 0;
  while (prefix < x.size() && prefix < y.size() && x[prefix] == y[prefix]) ++prefix;
  if (prefix >= 5) return true;
  return prefix == 4 && std::min(x.size(), y.size()) == 4;
}

bool isTelling(std::string_view word) {
  auto all = characters(word);
  // Without this an empty word would leave figures true and count as telling.
  if (all.empty()) return false;
  bool figures = true;
  for (std::string_view c : all) figures = figures && Text::isNumber(Text::firstScalar(c));
  // Numbers tell at any length, so "7" passes although a word needs three characters.
  if (figures) return true;
  return all.size() >= 3 && !common().contains(word);
}

// Keeps the order of speech. One heard word may give several matches or none.
std::vector<std::string> tellingWords(std::span<const HeardWord> heard, std::string_view language) {
  std::vector<std::string> out;
  for (const HeardWord& word : heard)
    for (std::string& match : words(word.text, language))
      if (isTelling(match)) out.push_back(std::move(match));
  return out;
}

}  // namespace VezuveVor::SpeechMatch
