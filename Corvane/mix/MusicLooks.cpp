/*
 * Turns a brand slot and its music into the maps of texts, icons and flags that the views draw.
 * The invokable `row` first parses a view's raw strings into typed values, then hands them to the
 * static `row`, so both give the same keys. Nothing is kept between calls; what a map shows
 * depends only on the arguments.
 */
#include "MusicLooks.hpp"
#include "Utf8Text.hpp"

#include "MixTexts.hpp"
#include "StarterSound.hpp"

namespace Corvane {

namespace {

using namespace Qt::StringLiterals;

using Utf8::text;

}  // namespace

QVariantMap MusicLooks::row(Brand::Slot slot, const std::optional<Brand::Music>& music, bool playing) {
  const char* name = MixTexts::intro;
  const char* label = MixTexts::playIntro;
  if (slot == Brand::Slot::sting) {
    name = MixTexts::betweenParts;
    label = MixTexts::playBetween;
  } else if (slot == Brand::Slot::outro) {
    name = MixTexts::outro;
    label = MixTexts::playOutro;
  }
  // The title stays None without music, and also when the music is neither a starter sound nor an
  // own file.
  QString title = text(MixTexts::none);
  if (music) {
    if (const auto* starter = music->starterSound())
      title = starter->title();
    else if (const auto* own = music->ownFile())
      title = own->name;  // as the user's file was named, never translated
  }
  return {{u"slotName"_s, text(name)},
          {u"musicName"_s, title},
          {u"icon"_s, playing ? u"sf:pause.fill"_s : u"sf:play.fill"_s},
          {u"opacity"_s, music ? 1.0 : 0.4},
          {u"listens"_s, music.has_value()},
          {u"playLabel"_s, text(label)},
          {u"change"_s, text(MixTexts::change)}};
}

// A recognised starter identifier wins over an own name. An unrecognised one falls through to the
// own name, and with that empty too the row shows no music.
QVariantMap MusicLooks::row(const QString& slot, const QString& starter, const QString& own, bool playing) const {
  std::optional<Brand::Music> music;
  if (const auto sound = StarterSound::fromRawValue(starter.toStdString()))
    music = Brand::Music::starter(*sound);
  else if (!own.isEmpty())
    music = Brand::Music::own(own, {});
  // A slot text that names no slot is shown as the intro.
  return row(brandSlot(slot).value_or(Brand::Slot::intro), music, playing);
}

QVariantMap MusicLooks::library(bool keeping) {
  QVariantList chips;
  for (const StarterSound sound : {StarterSound::sundayLoop, StarterSound::lateKitchen, StarterSound::paperPlanes,
                                   StarterSound::softSting})
    chips.push_back(QVariantMap{{u"title"_s, sound.title()}, {u"starter"_s, sound.identifier()}});
  chips.push_back(QVariantMap{{u"title"_s, text(MixTexts::none)}, {u"starter"_s, QString()}});
  return {{u"line"_s, text(MixTexts::pickFromLibrary)},
          {u"chips"_s, chips},
          {u"choose"_s, text(MixTexts::chooseFile)},
          {u"chooseEnabled"_s, !keeping},
          {u"cancel"_s, text(MixTexts::cancel)}};
}

}  // namespace Corvane

#include "moc_MusicLooks.cpp"
