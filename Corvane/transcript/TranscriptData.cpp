/*
 * Turns an open episode and its transcripts into a page of pieces, the marks found in them and a
 * selection, and turns the selection or the marks into edits. Two caches feed it: the reading
 * (spoken words and cleanup marks), and above it the page, which also depends on the cuts, the
 * filter and the placed sounds. Signals from the episode run refresh, which compares the new state
 * with shown_ and announces what moved. A selection is a range of piece positions tied to a page
 * version, so it lapses when the page changes. Edits, seeking and navigation leave through
 * callbacks that may be unset.
 */
#include "TranscriptData.hpp"

#include "ClockText.hpp"
#include "OpenEpisode.hpp"
#include "StarterSound.hpp"
#include "TranscriptTexts.hpp"

#include "VezuveVor/document/Moment.hpp"
#include "VezuveVor/time/TimeMap.hpp"

#include <QStringList>
#include <QVariantMap>
#include <algorithm>
#include <unordered_map>

namespace Corvane {

using VezuveVor::Cleanup;
using VezuveVor::Cut;
using VezuveVor::Edit;
using VezuveVor::Episode;
using VezuveVor::Spoken;
using VezuveVor::TimeMap;
using Piece = TranscriptPage::Piece;

namespace {

// The frame that stands for a whole cut when asking whether it is removed: {100, 200} is judged at
// 150, so a cut whose edges were moved a little still counts. Pending and applied marks rely on
// the same test to stay complementary.
std::int64_t middle(const Cut& cut) { return cut.start + (cut.end - cut.start) / 2; }

QString kindName(Cleanup::Kind kind) {
  const std::string_view name = VezuveVor::toString(kind);
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// The kinds the marks bar offers, in its order, with their texts, icons and tones.
struct Offered {
  Cleanup::Kind kind;
  // Joined directly to the count's digits, so the text must bring its own space.
  const QString& suffix;
  const QString& one;  // the suffix after a count of 1
  const char* icon;
  // Gives way to "accent" while this kind is the filter.
  const char* tone;
  const QString& banner;
};
// A kind without a row here gets no chip and no banner, and chipLabel gives it a bare number.
const std::array<Offered, 5>& offered() {
  static const std::array<Offered, 5> kinds{{
      {Cleanup::Kind::retake, TranscriptTexts::retakes, TranscriptTexts::oneRetake, "sf:arrow.uturn.backward", "record", TranscriptTexts::retakesOnly},
      {Cleanup::Kind::cough, TranscriptTexts::coughs, TranscriptTexts::oneCough, "sf:lungs", "neutral", TranscriptTexts::coughsOnly},
      {Cleanup::Kind::pause, TranscriptTexts::longPauses, TranscriptTexts::oneLongPause, "sf:pause", "neutral", TranscriptTexts::pausesOnly},
      {Cleanup::Kind::filler, TranscriptTexts::fillers, TranscriptTexts::oneFiller, "sf:text.badge.minus", "warning", TranscriptTexts::fillersOnly},
      {Cleanup::Kind::marker, TranscriptTexts::markers, TranscriptTexts::oneMarker, "sf:bookmark", "neutral", TranscriptTexts::markersOnly},
  }};
  return kinds;
}

}  // namespace

// The closing refresh fills shown_, so that later signals are measured against a real first state.
TranscriptData::TranscriptData(std::shared_ptr<OpenEpisode> episode, QObject* parent)
    : QObject(parent), episode_(std::move(episode)) {
  connect(episode_.get(), &OpenEpisode::historyChanged, this, &TranscriptData::refresh);
  connect(episode_.get(), &OpenEpisode::transcriptsVersionChanged, this, &TranscriptData::refresh);
  connect(episode_.get(), &OpenEpisode::activityChanged, this, &TranscriptData::refresh);
  refresh();
}

TranscriptData::~TranscriptData() = default;

// Reading and the page

const TranscriptData::Reading& TranscriptData::current() const {
  const Episode& episode = episode_->episode();
  // The key holds what the reading is built from, compared by value. Cuts are left out on purpose:
  // they belong to the page's key, so cutting a word rebuilds the page but not the words and
  // marks. The returned reference points into reading_ and must not be kept across a change of the
  // episode.
  ReadingKey key{episode_->transcriptsVersion(), episode.takes, episode.tracks, episode.marks, episode_->activity()};
  if (reading_ && reading_->key == key) return *reading_;
  VezuveVor::Transcripts transcripts;
  for (const auto& [source, transcript] : episode_->transcripts()) transcripts.emplace(source, transcript);
  Spoken spoken(episode, transcripts);
  // Must come before the moves below, since it reads both spoken and key.
  Cleanup cleanup(spoken, episode, key.activity);
  reading_ = Reading{std::move(key), std::move(spoken), std::move(cleanup)};
  return *reading_;
}

// Finds the word each clip sounds at and lists the clip's label under that word's index. A clip is
// left out when its take or source is gone, its anchor is of another kind, or no word is found at
// its frame.
TranscriptPage::Placed TranscriptData::placed(const Spoken& spoken) const {
  const Episode& episode = episode_->episode();
  std::unordered_map<VezuveVor::EntityID, std::int64_t> starts;
  for (const VezuveVor::Take& take : episode.takes) starts.emplace(take.id, take.start);
  TranscriptPage::Placed labels;
  for (const VezuveVor::Clip& clip : episode.clips) {
    std::int64_t frame = 0;
    if (const auto* voice = clip.anchor.asVoice()) {
      const auto take = starts.find(voice->take);
      if (take == starts.end()) continue;
      // A voice anchor counts from the start of its take: a take starting at 96000 with an anchor
      // at 4800 gives frame 100800. A raw anchor needs no such shift.
      frame = take->second + voice->frame;
    } else if (const auto* raw = clip.anchor.asRaw()) {
      frame = raw->frame;
    } else {
      continue;
    }
    const std::optional<std::size_t> word = spoken.word(frame);
    if (!word) continue;
    const VezuveVor::Source* source = episode.source(clip.source);
    if (!source) continue;
    std::string label;
    // A library source's name is the raw value of a starter sound, so its title is looked up, with
    // a general word when none matches. Other sources show their own name.
    if (source->kind == VezuveVor::Source::Kind::library) {
      const auto starter = StarterSound::fromRawValue(source->name);
      label = (starter ? starter->title() : TranscriptTexts::sound).toStdString();
    } else {
      label = source->name;
    }
    // Clips on the same word share its list, in the episode's clip order.
    labels[*word].push_back(std::move(label));
  }
  return labels;
}

std::pair<const TranscriptPage&, std::int64_t> TranscriptData::page() const {
  const Reading& reading = current();
  const Episode& episode = episode_->episode();
  // The labels are worked out on each call, even when the cached page is then kept, because they
  // are part of the key.
  PageKey key{reading.key, episode.cuts, placed(reading.spoken), filter_, showCuts_};
  if (!paged_ || !(paged_->key == key)) {
    TranscriptPage page(reading.spoken, reading.cleanup, episode.cuts, episode.tracks, key.placed, filter_,
                        showCuts_);
    // The version moves only when the rebuilt page differs in content. If the key changes at
    // version 3 but the pages are equal, it stays 3 and a selection made on it still holds.
    const std::int64_t version = !paged_ ? 0 : paged_->version + (page == paged_->page ? 0 : 1);
    paged_ = Paged{std::move(key), std::move(page), version};
  }
  return {paged_->page, paged_->version};
}

// Stores the whole new state in shown_ before the first signal goes out, so a slot that calls back
// into this object meets finished values and a nested refresh does not announce the same change
// twice.
void TranscriptData::refresh() {
  const std::int64_t version = page().second;
  const bool pageMoved = version != shown_.version;
  shown_.version = version;
  const int pending = pendingCount();
  const int applied = appliedCount();
  const bool marksMoved = pending != shown_.pending || applied != shown_.applied;
  shown_.pending = pending;
  shown_.applied = applied;
  QVariantList chipList = chips();
  const bool chipsMoved = chipList != shown_.chips;
  shown_.chips = std::move(chipList);
  const bool selected = hasSelection();
  const bool selectionMoved = selected != shown_.selected || (selected && pageMoved);
  shown_.selected = selected;
  if (pageMoved) Q_EMIT pageChanged();
  if (marksMoved) Q_EMIT marksChanged();
  if (chipsMoved) Q_EMIT chipsChanged();
  if (selectionMoved) Q_EMIT selectionChanged();
}

// Filter and cuts

void TranscriptData::setFilter(std::optional<Kind> filter) {
  const bool changed = filter != filter_;
  filter_ = filter;
  // Clears the selection even when the filter stays the same. The new filter is already set, so
  // the page is rebuilt inside this call; refresh still sees the change because it compares with
  // shown_.version, which page() leaves alone.
  setChosen(std::nullopt);
  if (changed) {
    Q_EMIT filterChanged();
    refresh();
  }
}

void TranscriptData::setShowCuts(bool show) {
  const bool changed = show != showCuts_;
  showCuts_ = show;
  setChosen(std::nullopt);
  if (changed) {
    Q_EMIT showCutsChanged();
    refresh();
  }
}

QString TranscriptData::filterName() const { return filter_ ? kindName(*filter_) : QString(); }

void TranscriptData::setFilterName(const QString& name) {
  // An empty name clears the filter, and so does one that cleanupKind gives no kind for.
  setFilter(name.isEmpty() ? std::nullopt : VezuveVor::cleanupKind(name.toStdString()));
}

void TranscriptData::toggleFilter(const QString& name) {
  const auto kind = VezuveVor::cleanupKind(name.toStdString());
  // Naming the kind already chosen turns the filter off.
  setFilter(kind && kind == filter_ ? std::nullopt : kind);
}

// Selection

void TranscriptData::setChosen(std::optional<Chosen> chosen) {
  // Comparing ranges alone would miss a selection that has already lapsed with its page: before
  // and after are then both empty, though chosen_ was still set. had catches that case.
  const bool had = chosen_.has_value();
  const std::optional<Range> before = selection();
  chosen_ = chosen;
  const std::optional<Range> after = selection();
  // Kept in step here so that the next refresh does not announce this change again.
  shown_.selected = hasSelection();
  if (had != chosen_.has_value() || before != after) Q_EMIT selectionChanged();
}

void TranscriptData::select(std::optional<Range> pieces) {
  if (!pieces) {
    setChosen(std::nullopt);
    return;
  }
  // The range is stamped with the present page version, which selection() checks later. Playback
  // then moves to the first selected word, its start carried through the cuts into edited time; a
  // selection of pauses alone moves nothing.
  setChosen(Chosen{*pieces, page().second});
  const std::vector<std::size_t> words = selectedWords();
  if (!words.empty() && seek_)
    seek_(TimeMap(episode_->episode().cuts).edited(spoken().words[words.front()].start));
}

std::optional<TranscriptData::Range> TranscriptData::selection() const {
  // Positions mean nothing on another page, where they would fall on other words, so an outdated
  // range reads as no selection.
  if (!chosen_ || chosen_->page != page().second) return std::nullopt;
  return chosen_->pieces;
}

// Pointers into the cached page, valid until page() rebuilds it.
std::vector<const Piece*> TranscriptData::selectedPieces() const {
  const std::optional<Range> range = selection();
  if (!range || range->lower >= range->upper) return {};
  const TranscriptPage& shown = page().first;
  // A range reaching past the last piece reads as empty rather than clamped onto other words.
  if (range->upper > shown.pieceCount()) return {};
  std::vector<const Piece*> pieces;
  std::size_t at = 0;
  // The range is half open and counts pieces across paragraphs, with at as the position of a
  // paragraph's first piece. With paragraphs of 5 and 4 pieces, the range 3 to 7 takes pieces 3
  // and 4 of the first, then 0 and 1 of the second.
  for (const TranscriptPage::Paragraph& paragraph : shown.paragraphs) {
    const std::size_t next = at + paragraph.pieces.size();
    if (next > range->lower)
      for (std::size_t i = std::max(at, range->lower); i < std::min(next, range->upper); ++i)
        pieces.push_back(&paragraph.pieces[i - at]);
    at = next;
    if (at >= range->upper) break;
  }
  return pieces;
}

// Indices into spoken().words; pieces that hold no word are passed over.
std::vector<std::size_t> TranscriptData::selectedWords() const {
  std::vector<std::size_t> words;
  for (const Piece* chosen : selectedPieces())
    if (chosen->holdsWord()) words.push_back(chosen->word);
  return words;
}

std::int64_t TranscriptData::selectionLength() const {
  const std::vector<std::size_t> words = selectedWords();
  if (words.empty()) return 0;
  const auto& spokenWords = spoken().words;
  std::int64_t start = spokenWords[words.front()].start;
  std::int64_t end = spokenWords[words.front()].end;
  // Looks at each word instead of the first and last, since a later word may end sooner: 100 to
  // 900 and 300 to 700 give 800. Cuts inside the span are not subtracted.
  for (std::size_t word : words) {
    start = std::min(start, spokenWords[word].start);
    end = std::max(end, spokenWords[word].end);
  }
  return end - start;
}

bool TranscriptData::selectionIsCut() const {
  const std::vector<const Piece*> pieces = selectedPieces();
  // The check for empty is needed because all_of is true of nothing. One piece still in the
  // episode makes the answer false, so cutSelection then cuts the whole selection.
  return !pieces.empty() && std::all_of(pieces.begin(), pieces.end(), [](const Piece* chosen) { return chosen->removed(); });
}

QString TranscriptData::quote() const {
  QStringList texts;
  for (std::size_t word : selectedWords()) texts.push_back(QString::fromStdString(spoken().words[word].text));
  const QString joined = texts.join(u' ');
  // Strips spaces and punctuation from both ends but keeps them inside: "well, then." becomes
  // "well, then". Text of punctuation alone ends up empty.
  qsizetype from = 0;
  qsizetype to = joined.size();
  const auto trimmed = [](QChar c) { return c.isSpace() || c.isPunct(); };
  while (from < to && trimmed(joined[from])) ++from;
  while (to > from && trimmed(joined[to - 1])) --to;
  return joined.mid(from, to - from);
}

QString TranscriptData::quotation() const { return QStringLiteral("\u201C") + quote() + QStringLiteral("\u201D"); }

QString TranscriptData::lengthText() const {
  const std::int64_t length = selectionLength();
  // Below one second (48000 frames) the precise form is used, with a floor of a tenth: 1200 frames
  // are shown as 4800.
  if (length > 0 && length < 48000) return preciseClockText(std::max<std::int64_t>(length, 4800));
  return clockText(length);
}

std::optional<TranscriptData::Redo> TranscriptData::redo() const {
  const std::vector<std::size_t> words = selectedWords();
  if (words.empty()) return std::nullopt;
  const std::optional<Cut> cut = spoken().cut(words);
  if (!cut) return std::nullopt;
  return Redo{*cut, spoken().words[words.front()]};
}

// Edits

void TranscriptData::cutSelection() {
  // The direction is settled once for the whole selection. Selected words become a single cut
  // spanning them; when they yield none, as with pauses alone, each selected pause brings its own
  // removal.
  const bool isCut = selectionIsCut();
  std::vector<Cut> cuts;
  const std::vector<std::size_t> words = selectedWords();
  if (const std::optional<Cut> cut = words.empty() ? std::nullopt : spoken().cut(words)) {
    cuts.push_back(*cut);
  } else {
    for (const Piece* chosen : selectedPieces())
      if (chosen->type == Piece::Type::pause && chosen->removal) cuts.push_back(*chosen->removal);
  }
  if (cuts.empty()) return;
  std::vector<Edit> edits;
  for (const Cut& cut : cuts) edits.push_back(isCut ? Edit::uncut(cut) : Edit::cut(cut));
  const Edit edit = edits.size() == 1 ? edits.front() : Edit::batch(std::move(edits));
  // The selection is dropped only after an accepted commit, so a refused edit leaves it in place.
  if (commit_ && commit_(edit, isCut ? Change::restore : Change::cut)) setChosen(std::nullopt);
}

void TranscriptData::removeMarked() {
  const std::vector<Cut> cuts = pendingCuts();
  if (cuts.empty()) return;
  // The cuts are gathered beforehand. Unlike in cutSelection, the selection goes whether or not
  // the commit is accepted.
  setChosen(std::nullopt);
  std::vector<Edit> edits;
  for (const Cut& cut : cuts) edits.push_back(Edit::cut(cut));
  if (commit_) commit_(Edit::batch(std::move(edits)), Change::removeMarked);
}

void TranscriptData::restoreMarked() {
  const std::vector<Cut> cuts = appliedCuts();
  if (cuts.empty()) return;
  setChosen(std::nullopt);
  std::vector<Edit> edits;
  for (const Cut& cut : cuts) edits.push_back(Edit::uncut(cut));
  if (commit_) commit_(Edit::batch(std::move(edits)), Change::restore);
}

std::optional<VezuveVor::EntityID> TranscriptData::makeClip() {
  const TimeMap map(episode_->episode().cuts);
  std::optional<std::int64_t> start;
  std::int64_t end = 0;
  for (std::size_t index : selectedWords()) {
    const VezuveVor::SpokenWord& word = spoken().words[index];
    // Passes over sounds that are not words and words already cut, so they cannot widen the clip.
    // With 0 to 4800 cut, and 9600 to 14400 and 19200 to 24000 kept, the clip runs from 9600 to
    // 24000.
    if (word.kind != VezuveVor::Transcript::Word::Kind::word || map.isCut(middle(Cut{word.start, word.end}))) continue;
    start = start ? std::min(*start, word.start) : word.start;
    end = std::max(end, word.end);
  }
  if (!start) return std::nullopt;
  // Measured before cuts are taken out, so removed stretches inside the span count towards the
  // limit.
  if (end - *start > VezuveVor::Moment::longest) return std::nullopt;
  const QStringList parts = quote().split(u' ', Qt::SkipEmptyParts);
  // The title is the first six words of the quote, which includes selected words that are cut.
  const QString title = parts.mid(0, 6).join(u' ');
  VezuveVor::Moment moment{VezuveVor::EntityID::make('v'),
                           *start,
                           end,
                           title.toStdString(),
                           std::nullopt,
                           true,
                           VezuveVor::Moment::Behind::cover,
                           VezuveVor::Moment::Captions::word,
                           {VezuveVor::Moment::allSizes.begin(), VezuveVor::Moment::allSizes.end()}};
  std::vector<VezuveVor::Moment> moments{moment};
  const auto& existing = episode_->episode().moments;
  // The edit carries the full list, so the existing clips must follow the new one.
  moments.insert(moments.end(), existing.begin(), existing.end());
  if (!commit_ || !commit_(Edit::setMoments(std::move(moments)), Change::newClip)) return std::nullopt;
  setChosen(std::nullopt);
  return moment.id;
}

void TranscriptData::makeClipAndOpen() {
  if (const auto clip = makeClip(); clip && openClip_) openClip_(*clip);
}

void TranscriptData::reRecordSelection() {
  const std::optional<Redo> target = redo();
  if (!target) return;
  // Taken before the selection is cleared, after which quote() would be empty.
  const QString words = quote();
  select(std::nullopt);
  if (reRecord_) reRecord_(target->cut, words, target->word);
}

void TranscriptData::addSoundHere() {
  const std::vector<std::size_t> words = selectedWords();
  if (words.empty()) return;
  if (addSound_) addSound_(spoken().words[words.front()], quote());
}

std::vector<Cut> TranscriptData::pendingCuts() const {
  const TimeMap map(episode_->episode().cuts);
  std::vector<Cut> cuts = cleanup().cuts();
  std::erase_if(cuts, [&](const Cut& cut) { return map.isCut(middle(cut)); });
  return cuts;
}

std::vector<Cut> TranscriptData::appliedCuts() const {
  const TimeMap map(episode_->episode().cuts);
  std::vector<Cut> cuts = cleanup().cuts();
  std::erase_if(cuts, [&](const Cut& cut) { return !map.isCut(middle(cut)); });
  return cuts;
}

// The marks bar

QString TranscriptData::marksHeading() const {
  // "Removed" needs at least one applied cut and none pending; with no marks at all the heading
  // stays "Marked".
  return pendingCuts().empty() && !appliedCuts().empty() ? TranscriptTexts::removed : TranscriptTexts::marked;
}

QString TranscriptData::chipLabel(Kind kind, std::int64_t count) {
  for (const Offered& entry : offered())
    if (entry.kind == kind) return QString::number(count) + (count == 1 ? entry.one : entry.suffix);
  return QString::number(count);
}

QVariantList TranscriptData::chips() const {
  // The marks the heading speaks of: those still in the episode ("Marked"), or once every one is
  // cut, those cut ("Removed"); a mark cut by hand leaves the count at once.
  const TimeMap map(episode_->episode().cuts);
  // The same condition as in marksHeading, and it must stay so, or the counts would speak of other
  // marks than the heading.
  const bool removed = pendingCuts().empty() && !appliedCuts().empty();
  // Indexed by the kind's value, so there must be a slot for each kind, offered or not.
  std::array<std::int64_t, 6> counts{};
  // A mark without a cut counts in both states. With two coughs cut and one filler pending, the
  // chips show 0 coughs and 1 filler; once the filler is cut too, they show 2 and 1.
  for (const Cleanup::Mark& mark : cleanup().marks)
    if (!mark.cut || map.isCut(middle(*mark.cut)) == removed) ++counts[std::size_t(mark.kind)];
  QVariantList list;
  for (const Offered& entry : offered()) {
    const bool chosen = filter_ == entry.kind;
    list.push_back(QVariantMap{{QStringLiteral("kind"), kindName(entry.kind)},
                               {QStringLiteral("label"), chipLabel(entry.kind, counts[std::size_t(entry.kind)])},
                               {QStringLiteral("icon"), QString::fromLatin1(entry.icon)},
                               {QStringLiteral("tone"), chosen ? QStringLiteral("accent") : QString::fromLatin1(entry.tone)},
                               {QStringLiteral("selected"), chosen}});
  }
  return list;
}

// Empty without a filter.
QString TranscriptData::banner() const {
  for (const Offered& entry : offered())
    if (filter_ == entry.kind) return entry.banner;
  return {};
}

}  // namespace Corvane

#include "moc_TranscriptData.cpp"
