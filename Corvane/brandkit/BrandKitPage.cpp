/*
 * Joins a Library to the brand kit data and derives a small preview from its episodes. Setting the
 * library attaches its setup and sounds to the base class; from then on brand changes and library
 * state changes both end in previewChanged. The preview's title, count and number all come from
 * one list, chosen afresh on each call. Sounds are heard through a listener wrapping the episode
 * player.
 */
#include "BrandKitPage.hpp"
#include "Utf8Text.hpp"

#include "BrandKitTexts.hpp"
#include "Library.hpp"
#include "Player.hpp"
#include "StudioSetup.hpp"

namespace Corvane {

namespace {

using namespace Qt::StringLiterals;

using Utf8::text;

// The episode player, heard one file at a time.
class PlayerListener : public BrandListener {
 public:
  PlayerListener() {
    connect(&player_, &Player::isAuditioningChanged, this, &BrandListener::auditioningChanged);
  }
  std::expected<void, Error> audition(const QString& file) override {
    const auto played = player_.audition(QUrl::fromLocalFile(file));
    if (played) return {};
    // Only a missing output keeps its own meaning; every other player error is reported as an
    // unreadable file.
    return std::unexpected(played.error() == PlayerError::noOutput ? Error::noOutput : Error::unreadable);
  }
  void stopAudition() override { player_.stopAudition(); }
  bool isAuditioning() const override { return player_.isAuditioning(); }

 private:
  Player player_;
};

}  // namespace

// The page starts without a library, so setup and sounds are null until setLibrary attaches them.
BrandKitPage::BrandKitPage(QObject* parent)
    : BrandKitData(nullptr, nullptr, [] { return std::make_unique<PlayerListener>(); }, parent) {
  connect(this, &BrandKitData::brandChanged, this, &BrandKitPage::previewChanged);
}

QObject* BrandKitPage::library() const { return library_; }

void BrandKitPage::setLibrary(QObject* library) {
  // An object that is not a Library casts to null and so detaches the page, just as null does.
  auto* given = qobject_cast<Library*>(library);
  if (given == library_) return;
  // Without this the former library would go on triggering previewChanged.
  for (const auto& connection : watching_) disconnect(connection);
  watching_.clear();
  library_ = given;
  if (library_) watching_.push_back(connect(library_, &Library::stateChanged, this, &BrandKitPage::previewChanged));
  // Attached before the signals go out, so whoever reads the page in response finds the new setup.
  attach(library_ ? library_->setup() : nullptr, library_ ? library_->sounds() : nullptr);
  Q_EMIT libraryChanged();
  Q_EMIT previewChanged();
}

// A chosen show gives its own episodes whatever the library's state; without one, all rows appear,
// but only once loaded.
QList<LibrarySummary> BrandKitPage::shown() const {
  if (!library_) return {};
  const auto show = setup() ? setup()->show() : std::nullopt;
  if (show) return library_->episodes(*show);
  return library_->state() == Library::State::loaded ? library_->rows() : QList<LibrarySummary>();
}

// An empty list and a first episode without a title both fall back to the untitled text.
QString BrandKitPage::previewTitle() const {
  const auto episodes = shown();
  if (!episodes.isEmpty() && !episodes.first().title.isEmpty()) return episodes.first().title;
  return text(BrandKitTexts::untitled);
}

int BrandKitPage::previewCount() const { return int(shown().size()); }

// The text must hold a placeholder for the count.
QString BrandKitPage::previewNumber() const { return text(BrandKitTexts::number).arg(previewCount()); }

QString BrandKitPage::caption() const { return fontName() + text(BrandKitTexts::fontIn) + palette(); }

// Callers look texts up by these keys; a misspelt one yields an empty value, not an error.
QVariantMap BrandKitPage::texts() {
  namespace T = BrandKitTexts;
  return {{u"title"_s, text(T::title)},         {u"lead"_s, text(T::lead)},
          {u"look"_s, text(T::look)},           {u"colours"_s, text(T::colours)},
          {u"type"_s, text(T::type)},           {u"fontsNote"_s, text(T::fontsNote)},
          {u"useColours"_s, text(T::useColours)}, {u"preview"_s, text(T::preview)},
          {u"music"_s, text(T::music)},         {u"musicNote"_s, text(T::musicNote)},
          {u"names"_s, text(T::names)},         {u"namesNote"_s, text(T::namesNote)},
          {u"heardAs"_s, text(T::heardAs)},     {u"writeAs"_s, text(T::writeAs)},
          {u"add"_s, text(T::add)},             {u"musicFiles"_s, text(T::musicFiles)}};
}

// Fixed heights as fractions of the tallest bar, not measured from any sound.
QVariantList BrandKitPage::bars() {
  return {0.3, 0.6, 1.0, 0.5, 0.8, 0.35, 0.7, 0.45, 0.9, 0.4, 0.6, 0.25};
}

}  // namespace Corvane

#include "moc_BrandKitPage.cpp"
