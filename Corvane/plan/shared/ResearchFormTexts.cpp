/*
 * Gathers the research form's wording into one map, so that the QML views read it through a single
 * constant property. The keys are the names the views look up, the values the UTF-8 constants of
 * PlanTexts. Nothing is kept between calls, so a new text needs a constant there and a pair here.
 */
#include "ResearchFormTexts.hpp"

#include "PlanTexts.hpp"

#include <utility>

namespace Corvane {

// Static, so C++ can call it without an instance while the QML property reads through the same
// function.
QVariantMap ResearchFormTexts::texts() {
  namespace T = PlanTexts;
  QVariantMap texts;
  // The first entry spells out std::pair because a bare pair of braces gives the loop no type to
  // deduce; the other entries convert to that type. A key listed twice would keep the later text,
  // as insert() replaces.
  for (const auto& [key, value] : {std::pair{"formTitle", T::formTitle},
                                   {"formSubtitle", T::formSubtitle},
                                   {"topicLabel", T::topicLabel},
                                   {"topicPlaceholder", T::topicPlaceholder},
                                   {"topicFirst", T::topicFirst},
                                   {"formatGroup", T::formatGroup},
                                   {"solo", T::solo},
                                   {"cohost", T::cohost},
                                   {"interview", T::interview},
                                   {"story", T::story},
                                   {"lengthGroup", T::lengthGroup},
                                   {"minutesChoice", T::minutesChoice},
                                   {"depthGroup", T::depthGroup},
                                   {"quick", T::quick},
                                   {"deep", T::deep},
                                   {"placesGroup", T::placesGroup},
                                   {"web", T::web},
                                   {"papers", T::papers},
                                   {"news", T::news},
                                   {"notes", T::notes},
                                   {"addFiles", T::addFiles},
                                   {"filesCaption", T::filesCaption},
                                   {"guestLabel", T::guestLabel},
                                   {"guestPlaceholder", T::guestPlaceholder},
                                   {"reading", T::reading},
                                   {"researchThis", T::researchThis},
                                   {"onAgent", T::onAgent},
                                   {"onHosted", T::onHosted},
                                   {"needsAgent", T::needsAgent},
                                   {"notesNeedAgent", T::notesNeedAgent},
                                   {"chooseInSettings", T::chooseInSettings},
                                   {"ideasLabel", T::ideasLabel},
                                   {"remove", T::remove}})
    texts.insert(QString::fromUtf8(key), QString::fromUtf8(value));
  // A new map on each call, with the same content, which is what lets the property be CONSTANT.
  return texts;
}

}  // namespace Corvane

#include "moc_ResearchFormTexts.cpp"
