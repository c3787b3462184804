/*
 * Resolves the text of a colour to a QColor for one appearance. Color::design tries the
 * application's own tokens first, then the system tokens, and last a literal such as "#1e2a4a" or
 * "rgba(0, 0, 0, 0.5)"; whatever gives no colour ends as transparent. The two token lists are the
 * single source for the lookups, which build a hash from them on first use. Token names match
 * exactly, while literals ignore case and blanks around them.
 */
#include "Color.hpp"

#include "ColorCatalogue.hpp"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Blanks trimmed from a literal: tabs and the Unicode space separators, never line breaks.
bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// Returns a view into the caller's text, so that text must outlive the result. Text of blanks
// alone gives an empty view, because the second loop stops where the first one ended.
QStringView trimmed(QStringView text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && isBlank(text[from])) ++from;
  while (to > from && isBlank(text[to - 1])) --to;
  return text.sliced(from, to - from);
}

// Gives 0 to 15, or -1 for any other character, which callers must check before calculating with
// it.
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Takes the digits after "#", with opacity last when there are 4 or 8 of them. QColor's own
// eight-digit text form has opacity first, so it can't stand in for this.
std::optional<QColor> hexColour(QStringView digits) {
  // This check also keeps the loop below inside the array of eight.
  if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) return std::nullopt;
  int values[8] = {};
  for (qsizetype i = 0; i < digits.size(); ++i) {
    values[i] = hexDigit(digits[i]);
    if (values[i] < 0) return std::nullopt;
  }
  switch (digits.size()) {
    case 3:
      // A single digit stands for itself doubled, and 17 does that: f is 15 × 17 = 255, and 8 is
      // 136, the same as "88".
      return QColor(values[0] * 17, values[1] * 17, values[2] * 17);
    case 4:
      return QColor(values[0] * 17, values[1] * 17, values[2] * 17, values[3] * 17);
    case 6:
      // Two digits make one channel: "1e" is 1 × 16 + 14 = 30.
      return QColor(values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5]);
    case 8:
      return QColor(values[0] * 16 + values[1], values[2] * 16 + values[3], values[4] * 16 + values[5],
                    values[6] * 16 + values[7]);
    default:
      return std::nullopt;
  }
}

// Reads the text between the brackets. The count of numbers decides, not the function's name:
// three give an opaque colour and four add opacity, for "rgb(" and "rgba(" alike.
std::optional<QColor> functionalColour(QStringView inner) {
  std::vector<double> numbers;
  for (const auto part : inner.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const double value = trimmed(part).toDouble(&ok);
    // A part that is not a plain number is left out and not counted, so "50%, 0, 0" leaves two
    // numbers and gives no colour.
    if (ok) numbers.push_back(value);
  }
  if (numbers.size() != 3 && numbers.size() != 4) return std::nullopt;
  // Opacity runs from 0 to 1, unlike the channels, which are divided by 255. It is held to that
  // range, so 1.5 is opaque.
  const double opacity = numbers.size() == 4 ? std::clamp(numbers[3], 0.0, 1.0) : 1.0;
  // Channels above 255 or below 0 stay as given: the colour is then an extended sRGB one.
  return QColor::fromRgbF(float(numbers[0] / 255.0), float(numbers[1] / 255.0), float(numbers[2] / 255.0),
                          float(opacity));
}

// A token listed twice would keep its last target, as insert replaces an earlier entry.
QHash<QString, QString> indexOf(const std::vector<std::pair<QString, QString>>& list) {
  QHash<QString, QString> index;
  for (const auto& [token, target] : list) index.insert(token, target);
  return index;
}

std::optional<QString> lookUp(const QHash<QString, QString>& index, QStringView token) {
  // The keys are QStrings, so the view is copied for the search.
  const auto it = index.constFind(token.toString());
  return it == index.cend() ? std::nullopt : std::optional(*it);
}

}  // namespace

// Pairs each token with the name of its colour set. Dropping the "$" is not enough to get that
// name: label, separator, accent and clear are among those whose set ends in "Token". The list is
// built on the first call and lives until the program ends, so the reference stays good.
const std::vector<std::pair<QString, QString>>& Color::tokens() {
  static const std::vector<std::pair<QString, QString>> list{
      {u"$bg"_s, u"bg"_s},
      {u"$bgSunken"_s, u"bgSunken"_s},
      {u"$surface"_s, u"surface"_s},
      {u"$surfaceRaised"_s, u"surfaceRaised"_s},
      {u"$surfaceHover"_s, u"surfaceHover"_s},
      {u"$surfaceHigh"_s, u"surfaceHigh"_s},
      {u"$separator"_s, u"separatorToken"_s},
      {u"$separatorStrong"_s, u"separatorStrong"_s},
      {u"$label"_s, u"labelToken"_s},
      {u"$secondaryLabel"_s, u"secondaryLabelToken"_s},
      {u"$tertiaryLabel"_s, u"tertiaryLabelToken"_s},
      {u"$quaternaryLabel"_s, u"quaternaryLabelToken"_s},
      {u"$cream"_s, u"cream"_s},
      {u"$onCream"_s, u"onCream"_s},
      {u"$accent"_s, u"accentToken"_s},
      {u"$accentStrong"_s, u"accentStrong"_s},
      {u"$accentSoft"_s, u"accentSoft"_s},
      {u"$onAccent"_s, u"onAccent"_s},
      {u"$record"_s, u"record"_s},
      {u"$recordSoft"_s, u"recordSoft"_s},
      {u"$onRecord"_s, u"onRecord"_s},
      {u"$success"_s, u"success"_s},
      {u"$successSoft"_s, u"successSoft"_s},
      {u"$warning"_s, u"warning"_s},
      {u"$warningSoft"_s, u"warningSoft"_s},
      {u"$destructive"_s, u"destructive"_s},
      {u"$destructiveSoft"_s, u"destructiveSoft"_s},
      {u"$meterLow"_s, u"meterLow"_s},
      {u"$meterMid"_s, u"meterMid"_s},
      {u"$meterHigh"_s, u"meterHigh"_s},
      {u"$speakerHost"_s, u"speakerHost"_s},
      {u"$speakerGuest"_s, u"speakerGuest"_s},
      {u"$speakerThird"_s, u"speakerThird"_s},
      {u"$speakerFourth"_s, u"speakerFourth"_s},
      {u"$speakerFifth"_s, u"speakerFifth"_s},
      {u"$music"_s, u"music"_s},
      {u"$scrim"_s, u"scrim"_s},
      {u"$scrimMid"_s, u"scrimMid"_s},
      {u"$scrimStrong"_s, u"scrimStrong"_s},
      {u"$shadeCore"_s, u"shadeCore"_s},
      {u"$shadeMid"_s, u"shadeMid"_s},
      {u"$glow"_s, u"glow"_s},
      {u"$ambientBlue"_s, u"ambientBlue"_s},
      {u"$ambientTeal"_s, u"ambientTeal"_s},
      {u"$glassStroke"_s, u"glassStroke"_s},
      {u"$clear"_s, u"clearToken"_s},
      {u"$fillSubtle"_s, u"fillSubtle"_s},
      {u"$fillSelected"_s, u"fillSelected"_s},
      {u"$windowClose"_s, u"windowClose"_s},
      {u"$windowMinimize"_s, u"windowMinimize"_s},
      {u"$windowZoom"_s, u"windowZoom"_s},
      {u"$showArtLight"_s, u"showArtLight"_s},
      {u"$showArtDeep"_s, u"showArtDeep"_s},
      {u"$coverMidnight"_s, u"coverMidnight"_s},
      {u"$coverMidnightDeep"_s, u"coverMidnightDeep"_s},
      {u"$coverForest"_s, u"coverForest"_s},
      {u"$coverForestDeep"_s, u"coverForestDeep"_s},
      {u"$coverOxblood"_s, u"coverOxblood"_s},
      {u"$coverOxbloodDeep"_s, u"coverOxbloodDeep"_s},
      {u"$coverGraphite"_s, u"coverGraphite"_s},
      {u"$coverGraphiteDeep"_s, u"coverGraphiteDeep"_s},
      {u"$coverPaper"_s, u"coverPaper"_s},
      {u"$coverInk"_s, u"coverInk"_s},
      {u"$coverText"_s, u"coverText"_s},
      {u"$coverChip"_s, u"coverChip"_s},
      {u"$fieldDeep"_s, u"fieldDeep"_s},
      {u"$fieldHot"_s, u"fieldHot"_s},
      {u"$fieldStrand"_s, u"fieldStrand"_s},
      {u"$progressTrack"_s, u"progressTrack"_s},
      {u"$shadowPanel"_s, u"shadowPanel"_s},
      {u"$shadowPanelEdge"_s, u"shadowPanelEdge"_s},
  };
  return list;
}

// Pairs system tokens with platform colour names. Several tokens share one target: gray to gray6
// all lead to the same grey, and the grouped backgrounds to the same colours as the plain ones.
// The tint is the exception, naming a colour set that design looks up elsewhere.
const std::vector<std::pair<QString, QString>>& Color::systemTokens() {
  static const std::vector<std::pair<QString, QString>> list{
      {u"$system.red"_s, u"systemRedColor"_s},
      {u"$system.orange"_s, u"systemOrangeColor"_s},
      {u"$system.yellow"_s, u"systemYellowColor"_s},
      {u"$system.green"_s, u"systemGreenColor"_s},
      {u"$system.mint"_s, u"systemMintColor"_s},
      {u"$system.teal"_s, u"systemTealColor"_s},
      {u"$system.cyan"_s, u"systemCyanColor"_s},
      {u"$system.blue"_s, u"systemBlueColor"_s},
      {u"$system.indigo"_s, u"systemIndigoColor"_s},
      {u"$system.purple"_s, u"systemPurpleColor"_s},
      {u"$system.pink"_s, u"systemPinkColor"_s},
      {u"$system.brown"_s, u"systemBrownColor"_s},
      {u"$system.gray"_s, u"systemGrayColor"_s},
      {u"$system.gray2"_s, u"systemGrayColor"_s},
      {u"$system.gray3"_s, u"systemGrayColor"_s},
      {u"$system.gray4"_s, u"systemGrayColor"_s},
      {u"$system.gray5"_s, u"systemGrayColor"_s},
      {u"$system.gray6"_s, u"systemGrayColor"_s},
      {u"$system.label"_s, u"labelColor"_s},
      {u"$system.secondaryLabel"_s, u"secondaryLabelColor"_s},
      {u"$system.tertiaryLabel"_s, u"tertiaryLabelColor"_s},
      {u"$system.quaternaryLabel"_s, u"quaternaryLabelColor"_s},
      {u"$system.systemBackground"_s, u"windowBackgroundColor"_s},
      {u"$system.secondarySystemBackground"_s, u"controlBackgroundColor"_s},
      {u"$system.tertiarySystemBackground"_s, u"underPageBackgroundColor"_s},
      {u"$system.systemGroupedBackground"_s, u"windowBackgroundColor"_s},
      {u"$system.secondarySystemGroupedBackground"_s, u"controlBackgroundColor"_s},
      {u"$system.tertiarySystemGroupedBackground"_s, u"underPageBackgroundColor"_s},
      {u"$system.separator"_s, u"separatorColor"_s},
      {u"$system.opaqueSeparator"_s, u"gridColor"_s},
      {u"$system.systemFill"_s, u"systemFillColor"_s},
      {u"$system.secondarySystemFill"_s, u"secondarySystemFillColor"_s},
      {u"$system.tertiarySystemFill"_s, u"tertiarySystemFillColor"_s},
      {u"$system.quaternarySystemFill"_s, u"quaternarySystemFillColor"_s},
      {u"$system.link"_s, u"linkColor"_s},
      {u"$system.placeholderText"_s, u"placeholderTextColor"_s},
      {u"$system.tint"_s, u"AccentColor"_s},
  };
  return list;
}

// The "$" is part of the key, so "bg" finds nothing where "$bg" does. The static index is built
// once, and C++ makes that first build safe across threads.
std::optional<QString> Color::setOf(QStringView token) {
  static const auto index = indexOf(tokens());
  return lookUp(index, token);
}

std::optional<QString> Color::platformOf(QStringView token) {
  static const auto index = indexOf(systemTokens());
  return lookUp(index, token);
}

// Never reports a failure: a misspelt token draws nothing instead of stopping the caller. Use
// setOf, platformOf or literal where it matters whether the text was known.
QColor Color::design(QStringView token, Appearance appearance) {
  const auto& catalogue = ColorCatalogue::shared();
  // A known token ends the search here even when the catalogue has no such set; it is then
  // transparent and is not tried as a literal.
  if (const auto set = setOf(token)) return catalogue.set(*set, appearance).value_or(QColor(Qt::transparent));
  if (const auto platform = platformOf(token)) {
    // "$system.tint" is the application's accent colour, a set of its own.
    const auto colour = *platform == u"AccentColor"_s ? catalogue.set(*platform, appearance)
                                                      : catalogue.platform(*platform, appearance);
    return colour.value_or(QColor(Qt::transparent));
  }
  // Tokens start with "$" and no literal does, so the order of the steps cannot make one hide the
  // other.
  return literal(token).value_or(QColor(Qt::transparent));
}

// An empty result means that the text is no literal, which is different from "clear", a real
// colour with no opacity.
std::optional<QColor> Color::literal(QStringView text) {
  const QStringView trimmedText = trimmed(text);
  const QString lowered = trimmedText.toString().toLower();
  if (lowered == u"white"_s) return QColor(Qt::white);
  if (lowered == u"black"_s) return QColor(Qt::black);
  if (lowered == u"clear"_s || lowered == u"transparent"_s) return QColor(Qt::transparent);
  // Hex digits are read from the unlowered text, since hexDigit takes both cases.
  if (trimmedText.startsWith(u'#')) return hexColour(trimmedText.sliced(1));
  // The view points into the lowered string, which has to live until the numbers have been read.
  const QStringView view(lowered);
  if (view.endsWith(u')')) {
    // Cuts the 5 characters of "rgba(" and the closing bracket, 6 in all: "rgba(1,2,3,0.5)" has 15
    // characters and leaves the 9 of "1,2,3,0.5". The two prefixes differ in their fourth
    // character, so they can't be mistaken for each other.
    if (view.startsWith(u"rgba(")) return functionalColour(view.sliced(5, view.size() - 6));
    if (view.startsWith(u"rgb(")) return functionalColour(view.sliced(4, view.size() - 5));
  }
  return std::nullopt;
}

}  // namespace Corvane
