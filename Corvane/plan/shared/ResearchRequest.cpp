/*
 * Builds the English prompts from a research record by joining fixed PlanTexts sentences with the
 * record's values. research() uses phrase() for the kind of episode and englishList() for the
 * places to look, and script() shares phrase(). A sentence whose value is missing is left out
 * whole.
 */
#include "ResearchRequest.hpp"
#include "Utf8Text.hpp"

#include "PlanTexts.hpp"

#include "VezuveVor/base/Blank.hpp"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <memory>
#include <vector>

namespace Corvane {

namespace {

using Format = VezuveVor::Brief::Format;
using Place = VezuveVor::Brief::Place;

using Utf8::text;

}  // namespace

// The story is the fall-through, so a value outside the enumeration reads as a story too.
QString ResearchRequest::phrase(Format format) {
  switch (format) {
    case Format::solo:
      return text(PlanTexts::soloPhrase);
    case Format::cohost:
      return text(PlanTexts::cohostPhrase);
    case Format::interview:
      return text(PlanTexts::interviewPhrase);
    case Format::story:
      break;
  }
  return text(PlanTexts::storyPhrase);
}

QString ResearchRequest::englishList(const std::vector<QString>& items) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(
      icu::ListFormatter::createInstance(icu::Locale("en_US_POSIX"), ULISTFMT_TYPE_AND, ULISTFMT_WIDTH_WIDE, status));
  // ICU takes its own string type; the characters are UTF-16 on both sides, so no conversion is
  // needed.
  std::vector<icu::UnicodeString> parts;
  for (const QString& item : items)
    parts.emplace_back(reinterpret_cast<const char16_t*>(item.utf16()), int32_t(item.size()));
  icu::UnicodeString joined;
  if (formatter && U_SUCCESS(status)) formatter->format(parts.data(), int32_t(parts.size()), joined, status);
  // Without a working formatter the list still reads, as "A, B, C" without the "and".
  if (!formatter || U_FAILURE(status)) {
    QStringList plain;
    for (const QString& item : items) plain << item;
    return plain.join(u", ");
  }
  return QString(reinterpret_cast<const QChar*>(joined.getBuffer()), joined.length());
}

QString ResearchRequest::research(const VezuveVor::Research& record) {
  const auto& brief = record.brief;
  // arg() applies to the minutes' text alone, not to the joined prompt, so a "%1" typed in the
  // topic stays as it is.
  QString prompt = text(PlanTexts::researchOpen) + QString::fromStdString(record.topic) + text(PlanTexts::researchIs) +
                   phrase(brief.format) + text(PlanTexts::aboutMinutes).arg(brief.minutes);
  if (!VezuveVor::isBlank(brief.guest)) prompt += text(PlanTexts::withGuest).arg(QString::fromStdString(brief.guest));
  prompt += QStringLiteral(". ") + text(brief.deep ? PlanTexts::goDeep : PlanTexts::quickScan);
  std::vector<QString> places;
  // The notes get a sentence of their own after the list, wherever they stand among the places.
  bool notes = false;
  for (const Place place : brief.places) {
    switch (place) {
      case Place::web:
        places.push_back(text(PlanTexts::webPhrase));
        break;
      case Place::papers:
        places.push_back(text(PlanTexts::papersPhrase));
        break;
      case Place::news:
        places.push_back(text(PlanTexts::newsPhrase));
        break;
      case Place::notes:
        notes = true;
        break;
    }
  }
  // With notes as the one place the list is empty and its sentence is skipped.
  if (!places.empty()) prompt += text(PlanTexts::lookIn).arg(englishList(places));
  if (notes) prompt += text(PlanTexts::readNotes);
  return prompt + u'\n' + text(PlanTexts::researchClose);
}

QString ResearchRequest::script(const std::optional<VezuveVor::Research>& record) {
  QString prompt = text(PlanTexts::scriptOpen);
  // With a record the text runs "Fit it for a story of about 45 minutes: …", without one "Fit it:
  // …".
  if (record)
    prompt += text(PlanTexts::scriptFit).arg(phrase(record->brief.format), QString::number(record->brief.minutes));
  return prompt + text(PlanTexts::scriptClose);
}

}  // namespace Corvane
