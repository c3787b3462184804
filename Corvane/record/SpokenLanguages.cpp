/*
 * Sorts Whisper's languages into chips and a menu in one walk over a fixed table of codes, keeping
 * those the caller's predicate accepts. The table's order decides which languages become chips, so
 * moving a code changes what is offered first.
 */
#include "SpokenLanguages.hpp"

#include "RecordTexts.hpp"

#include <QLocale>
#include <algorithm>

namespace Corvane::SpokenLanguages {

const std::vector<std::string>& whisper() {
  static const std::vector<std::string> codes{
      "en", "zh", "de", "es", "ru", "ko", "fr", "ja", "pt", "tr", "pl", "ca", "nl", "ar", "sv", "it", "id", "hi",
      "fi", "vi", "he", "uk", "el", "ms", "cs", "ro", "da", "hu", "ta", "no", "th", "ur", "hr", "bg", "lt", "la",
      "mi", "ml", "cy", "sk", "te", "fa", "lv", "bn", "sr", "az", "sl", "kn", "et", "mk", "br", "eu", "is", "hy",
      "ne", "mn", "bs", "kk", "sq", "sw", "gl", "mr", "pa", "si", "km", "sn", "yo", "so", "af", "oc", "ka", "be",
      "tg", "sd", "gu", "am", "yi", "lo", "uz", "fo", "ht", "ps", "tk", "nn", "mt", "sa", "lb", "my", "bo", "tl",
      "mg", "as", "tt", "haw", "ln", "ha", "ba", "jw", "su"};
  return codes;
}

namespace {

QString nameOf(const std::string& code) {
  // Whisper's codes that are not the ones Qt knows by.
  const std::string known = code == "jw" ? "jv" : code == "no" ? "nb" : code;
  const QLocale locale(QString::fromStdString(known));
  // Qt falls back to the C locale for a code it does not know; the bare code is then shown instead
  // of that locale's name.
  if (locale.language() == QLocale::C) return QString::fromStdString(code);
  return QLocale::languageToString(locale.language());
}

}  // namespace

Offered offered(const std::function<bool(const std::string&)>& hears, const std::string& chosen, std::size_t chips) {
  Offered shown;
  shown.chips.push_back({"", RecordTexts::detectLanguage});
  bool chosenShown = chosen.empty();
  for (const std::string& code : whisper()) {
    // Without a predicate nothing counts as heard, and an empty std::function is never called,
    // which would throw.
    if (!hears || !hears(code)) continue;
    Language language{code, nameOf(code)};
    // The list already holds the detect entry, hence "<=": with 3 chips, sizes 1, 2 and 3 still
    // take a language and size 4 does not.
    if (shown.chips.size() <= chips) {
      chosenShown = chosenShown || code == chosen;
      shown.chips.push_back(std::move(language));
    } else if (code == chosen) {
      // A chosen language further down the table becomes one chip beyond the limit, so it is never
      // hidden in the menu.
      chosenShown = true;
      shown.chips.push_back(std::move(language));
    } else {
      shown.more.push_back(std::move(language));
    }
  }
  // A language the episode was given that nothing here hears still shows as chosen.
  if (!chosenShown) shown.chips.push_back({chosen, nameOf(chosen)});
  std::ranges::sort(shown.more, {}, &Language::label);
  return shown;
}

}  // namespace Corvane::SpokenLanguages
