// What the clips screen shows of its model: every text, count and enabled state, and the
// views' actions.
#include "ClipsData.hpp"

#include "ClockText.hpp"

#include "AppRouter.hpp"
#include "ClipsTexts.hpp"
#include "EpisodeStage.hpp"
#include "OpenEpisode.hpp"
#include "Palette.hpp"
#include "ProducerData.hpp"


#include <QLocale>

#include <algorithm>

namespace Corvane {

using VezuveVor::Moment;
namespace T = ClipsTexts;
using namespace Qt::StringLiterals;

namespace {

// Groups digits as the default locale does, so 1200 reads "1,200" in US English.
QString counted(qint64 value) { return QLocale().toString(value); }

QString named(Moment::Behind behind) {
  switch (behind) {
    case Moment::Behind::cover:
      return T::episodeCover;
    case Moment::Behind::photo:
      return T::myPhoto;
    case Moment::Behind::video:
      return T::myVideo;
    case Moment::Behind::waveform:
      return T::waveform;
    case Moment::Behind::scenes:
      return T::drawnScenes;
  }
  // Reached only by a value outside the enumerators, since every case returns. The two overloads
  // below end the same way, each on its first case's text.
  return T::episodeCover;
}

QString named(Moment::Captions captions) {
  switch (captions) {
    case Moment::Captions::word:
      return T::wordByWord;
    case Moment::Captions::line:
      return T::fullLine;
    case Moment::Captions::none:
      return T::none;
  }
  return T::wordByWord;
}

QString named(Moment::Size size) {
  switch (size) {
    case Moment::Size::vertical:
      return T::vertical;
    case Moment::Size::square:
      return T::square;
    case Moment::Size::wide:
      return T::wide;
  }
  return T::vertical;
}

// The words from `first` up to `last` joined by single spaces.
QString joined(const VezuveVor::MomentWords& words, std::size_t first, std::size_t last) {
  QStringList texts;
  // `last` is exclusive and the word count bounds it too, so a range past the end joins what there
  // is and an empty one gives an empty string.
  for (std::size_t i = first; i < last && i < words.words.size(); ++i)
    texts << QString::fromStdString(words.words[i].text);
  return texts.join(u' ');
}

// Where the clip's first word is said on the edited time line: the one start its card, its status
// and its trim show (the clip's sound begins a moment before it).
std::int64_t spokenStart(const VezuveVor::MomentWords& words) {
  // Word times count from the clip's own start. With editedStart 60000 and a first word at 300
  // this gives 60300; a clip without words gives 60000.
  return words.editedStart + (words.words.empty() ? 0 : words.words.front().start);
}

}  // namespace

QString ClipsData::renderingText(const Render& render) {
  if (render.state != Render::State::working) return {};
  // Names the video being made, not those finished: 0 done of 3 reads "1 of 3". The cap keeps 3
  // done of 3 from reading "4 of 3".
  return T::renderingLead + counted(std::min(render.done + 1, render.of)) + T::of + counted(render.of) +
         T::renderingTail;
}

void ClipsData::setTabIndex(int tab) {
  // The number comes from the view, so it is matched against the known tabs before the cast; any
  // other number leaves the tab as it is.
  if (tab == int(ClipsTab::moments) || tab == int(ClipsTab::scene)) setTab(ClipsTab(tab));
}

QVariantMap ClipsData::tabsView() const {
  QVariantList items;
  for (const auto& [tab, name] : {std::pair{ClipsTab::moments, T::bestMoments}, std::pair{ClipsTab::scene, T::sceneVideo}})
    items << QVariantMap{{u"title"_s, name}, {u"tab"_s, int(tab)}, {u"selected"_s, tab == tab_}};
  return {{u"items"_s, items}};
}

QVariantMap ClipsData::barView() const {
  const bool clipsShown = wordsRead() && !empty().has_value();
  QVariantMap bar{{u"tags"_s, clipsShown}, {u"action"_s, clipsShown}};
  // Without clips the map holds just the two false flags, so a view must check them before reading
  // the other keys.
  if (!clipsShown) return bar;
  const int picks = picked(), sentences = fromSentence();
  bar[u"pickedTag"_s] = counted(picks) + T::of + counted(qint64(clips().size())) + T::pickedTail;
  bar[u"sentenceTag"_s] = sentences >= 1 ? counted(sentences) + T::fromSentenceTail : QString();
  const auto shownSaved = saved();
  // A saved render with no failed clip turns the button from rendering to planning the release.
  // barAction makes the same test, and the two must change together or the button's title and its
  // action part ways.
  const bool plan = shownSaved && shownSaved->failed.isEmpty();
  bar[u"plan"_s] = plan;
  // One pick reads "Render 1 clip"; 0 and 3 read "Render 0 clips" and "Render 3 clips".
  bar[u"actionTitle"_s] = plan ? T::planRelease : T::renderLead + counted(picks) + (picks == 1 ? T::renderOneTail : T::renderTail);
  bar[u"actionIcon"_s] = plan ? u"sf:arrow.right"_s : u"sf:film.stack"_s;
  // Planning needs no picks. Rendering needs at least one, and waits while a render is working.
  bar[u"actionEnabled"_s] = plan || (picks >= 1 && render_.state != Render::State::working);
  return bar;
}

void ClipsData::barAction() {
  const auto shownSaved = saved();
  if (shownSaved && shownSaved->failed.isEmpty()) {
    // router_ is a QPointer and reads null once the router is destroyed; the press then does
    // nothing, and still does not fall through to a render.
    if (router_) router_->goToStage(EpisodeStage::publish);
    return;
  }
  renderClips();
}

void ClipsData::openEdit() {
  if (router_) router_->goToStage(EpisodeStage::edit);
}

QVariantMap ClipsData::stripsView() const {
  // An empty string stands for a strip with nothing to say; renderingText gives one in every state
  // but working.
  return {{u"ranking"_s, ranking_ ? T::ranking : QString()}, {u"rendering"_s, renderingText(render_)}};
}

QVariantMap ClipsData::summaryView() const {
  const auto shownSaved = saved();
  if (!shownSaved) return {{u"shown"_s, false}};
  return {{u"shown"_s, true},
          {u"row"_s, summaryText(*shownSaved)},
          {u"button"_s, shownInFileManager_ == Reveal::Shown::opened       ? T::openedInFiles
                        : shownInFileManager_ == Reveal::Shown::didNotOpen ? T::filesDidNotOpen
                                                                            : T::showInFiles},
          {u"notes"_s, failureNotes(*shownSaved)}};
}

QVariantMap ClipsData::emptyView() const {
  const auto why = empty();
  if (!why) return {{u"shown"_s, false}};
  // Asking for moments is offered only for the `nothing` case, and is withdrawn while a ranking
  // runs. Without a transcript the text sends the person to Edit instead.
  const bool nothing = *why == Empty::nothing;
  return {{u"shown"_s, true},
          {u"title"_s, T::noClips},
          {u"text"_s, nothing ? T::nothingFound : T::noTranscript},
          {u"find"_s, nothing && !ranking_},
          {u"findTitle"_s, T::findMoments},
          {u"findEnabled"_s, canAsk()},
          // Why it stands greyed: no brain is ready to find them.
          {u"findNeeds"_s, producer_ && producer_->answering() ? QString() : ProducerData::needed()},
          {u"openEdit"_s, T::openEdit}};
}

QVariantMap ClipsData::sceneEmptyView() const {
  // Only a missing transcript gives the button to Edit a title; with one, the title is empty and
  // the text tells of the script.
  const bool noWords = episode_->transcripts().empty();
  return {{u"shown"_s, true},
          {u"title"_s, T::noScript},
          {u"text"_s, noWords ? T::sceneNoTranscript : T::sceneUnwritten},
          {u"find"_s, false},
          {u"openEdit"_s, noWords ? T::openEdit : QString()}};
}

int ClipsData::cardCount() const { return count_; }

QVariantList ClipsData::cardsView() const {
  QVariantList cards;
  // A copy, not the reference clips() returns, so the loop's clips stay put whatever the calls
  // inside it do to the mutable cache.
  const auto all = clips();
  const auto shownCurrent = current();
  // The look belongs to the episode, so palette and font are worked out once and repeated on every
  // card.
  const auto cover = look();
  const QString palette = QString::fromUtf8(Palettes::rawValue(Palettes::drawn(cover.palette)).data());
  // The hook in the font the captions are rendered in.
  const QString font = QString::fromStdString(cover.font);
  for (const Shown& clip : all) {
    // No score and a score below 1 both end as an empty text, so a card never shows a zero.
    const auto score = clip.moment.score.value_or(0);
    cards << QVariantMap{{u"id"_s, QString::fromStdString(clip.moment.id.value)},
                         {u"title"_s, QString::fromStdString(clip.moment.title)},
                         {u"start"_s, T::fromLead + clockText(spokenStart(clip.words))},
                         {u"length"_s, clockText(clip.words.length)},
                         {u"score"_s, score >= 1 ? counted(score) : QString()},
                         {u"hook"_s, hook(clip)},
                         {u"palette"_s, palette},
                         {u"font"_s, font},
                         {u"picked"_s, clip.moment.picked},
                         {u"current"_s, shownCurrent && shownCurrent->moment.id == clip.moment.id}};
  }
  return cards;
}

QVariantMap ClipsData::inspectorView() const {
  const auto clip = current();
  if (!clip) return {{u"shown"_s, false}};
  const auto& words = clip->words;
  QVariantMap view{{u"shown"_s, true}};
  view[u"title"_s] = QString::fromStdString(clip->moment.title);
  view[u"playing"_s] = previewing_;
  view[u"status"_s] =
      previewing_ ? T::playingWithCaptions : clockText(words.length) + T::lengthFrom + clockText(spokenStart(words));
  view[u"starts"_s] = T::startsLead + QString::fromStdString(words.hook()) + T::quoteTail;
  const std::size_t count = words.words.size();
  // The last six words: of 10 words, those from index 4 up to 10. The test comes before the
  // subtraction because count is unsigned, and 4 - 6 would wrap to a huge index.
  view[u"ends"_s] = T::endsLead + joined(words, count > 6 ? count - 6 : 0, count) + T::quoteTail;

  // The trim: the times of the first and last word, and a step button per move.
  const std::int64_t from = spokenStart(words);
  // The last word's end counts from editedStart, like its start. Without words the clip's whole
  // length is used, which also keeps back() off an empty list.
  const std::int64_t to = words.editedStart + (count ? words.words.back().end : words.length);
  view[u"startTime"_s] = clockText(from);
  view[u"endTime"_s] = clockText(to);
  QVariantList steps;
  // Each step moves one edge by one word, with -1 earlier and 1 later. trimmed() tries the move
  // without making it, and a step that yields no moment is greyed.
  for (const auto& [label, start, end] : {std::tuple{T::startEarlier, -1, 0}, std::tuple{T::startLater, 1, 0},
                                          std::tuple{T::endEarlier, 0, -1}, std::tuple{T::endLater, 0, 1}})
    steps << QVariantMap{{u"label"_s, label},
                         {u"start"_s, start},
                         {u"end"_s, end},
                         {u"enabled"_s, trimmed(start, end).has_value()}};
  view[u"steps"_s] = steps;

  QVariantList sizes;
  // Every size gets a button, in allSizes order; lit marks those this moment has, and several can
  // be lit at once.
  for (const Moment::Size size : Moment::allSizes) {
    const auto& has = clip->moment.sizes;
    sizes << QVariantMap{{u"text"_s, named(size)},
                         {u"size"_s, int(size)},
                         {u"lit"_s, std::find(has.begin(), has.end(), size) != has.end()}};
  }
  view[u"sizes"_s] = sizes;

  QVariantList behindRows;
  // The choice comes from behind(), while the rows come from behinds(). If the two ever disagreed,
  // no row would show as chosen.
  const auto chosenBehind = behind(clip->moment);
  for (const Moment::Behind offered : behinds())
    behindRows << QVariantMap{{u"title"_s, named(offered)}, {u"value"_s, int(offered)}, {u"chosen"_s, offered == chosenBehind}};
  view[u"behinds"_s] = behindRows;
  view[u"noPicture"_s] = hasVideo() ? QString() : T::noPicture;

  QVariantList captionRows;
  for (const Moment::Captions captions : Moment::allCaptions)
    captionRows << QVariantMap{{u"title"_s, named(captions)},
                               {u"value"_s, int(captions)},
                               {u"chosen"_s, captions == clip->moment.captions}};
  view[u"captions"_s] = captionRows;
  return view;
}

// Backs a CONSTANT property, which has no change signal: bindings are not told of later changes,
// so only fixed texts belong here.
QVariantMap ClipsData::texts() {
  return {{u"selectedHeading"_s, T::selectedHeading}, {u"playSelected"_s, T::playSelected},
          {u"trimHeading"_s, T::trimHeading},         {u"start"_s, T::start},
          {u"end"_s, T::end},                         {u"trimNote"_s, T::trimNote},
          {u"sizes"_s, T::sizes},                     {u"sizesNote"_s, T::sizesNote},
          {u"behindTheWords"_s, T::behindTheWords},   {u"captions"_s, T::captions}};
}

// Takes the id text that cardsView put on the card.
void ClipsData::openClip(const QString& moment) { open(VezuveVor::EntityID{moment.toStdString()}); }

void ClipsData::chooseBehind(int behind) {
  // Searches the backgrounds offered now rather than casting, so a number that is unknown or not
  // on offer changes nothing.
  for (const Moment::Behind offered : behinds())
    if (int(offered) == behind) return choose(offered);
}

void ClipsData::chooseCaptions(int captions) {
  // The same matching over the full list, since captions do not depend on the recording; an
  // unknown number is ignored.
  for (const Moment::Captions each : Moment::allCaptions)
    if (int(each) == captions) return choose(each);
}

void ClipsData::toggleSize(int size) {
  // The number is the one inspectorView gave as `size`. An unmatched one falls out of the loop and
  // nothing is toggled.
  for (const Moment::Size each : Moment::allSizes)
    if (int(each) == size) return toggle(each);
}

}  // namespace Corvane
