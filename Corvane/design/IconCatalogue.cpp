#include "IconCatalogue.hpp"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Corvane {

// Each row pairs a full id, prefix included, with a path relative to folder(). Several ids may
// share one file: "sf:mic" and "sf:mic.fill" both lead to the same microphone, and "sf:pause" and
// "sf:pause.fill" to the same pause sign, so a file name does not lead back to a single id. Ids
// must be unique, because the hash in resolve() keeps one file per id and a later row would
// replace an earlier one. A new row also needs its SVG in the resources under the same relative
// path, since no code here checks that the file exists.
const std::vector<std::pair<QString, QString>>& IconCatalogue::entries() {
  // Symbols drawn for this program (drawn/) or taken from the Adwaita symbolic set (adwaita/).
  static const std::vector<std::pair<QString, QString>> list{
      {u"sf:2.circle.fill"_s, u"drawn/2.circle.fill.svg"_s},
      {u"sf:apple.logo"_s, u"drawn/apple.logo.svg"_s},
      {u"sf:arrow.clockwise"_s, u"adwaita/view-refresh.svg"_s},
      {u"sf:arrow.down.circle"_s, u"drawn/arrow.down.circle.svg"_s},
      {u"sf:arrow.down.doc.fill"_s, u"adwaita/document-save.svg"_s},
      {u"sf:arrow.down.to.line"_s, u"adwaita/go-bottom.svg"_s},
      {u"sf:arrow.left"_s, u"adwaita/go-previous.svg"_s},
      {u"sf:arrow.left.arrow.right"_s, u"drawn/arrow.left.arrow.right.svg"_s},
      {u"sf:arrow.right"_s, u"adwaita/go-next.svg"_s},
      {u"sf:arrow.triangle.2.circlepath"_s, u"adwaita/emblem-synchronizing.svg"_s},
      {u"sf:arrow.up"_s, u"adwaita/go-up.svg"_s},
      {u"sf:arrow.up.and.down"_s, u"drawn/arrow.up.and.down.svg"_s},
      {u"sf:arrow.up.left"_s, u"drawn/arrow.up.left.svg"_s},
      {u"sf:arrow.up.right"_s, u"drawn/arrow.up.right.svg"_s},
      {u"sf:arrow.uturn.backward"_s, u"adwaita/edit-undo.svg"_s},
      {u"sf:bolt.fill"_s, u"adwaita/thunderbolt.svg"_s},
      {u"sf:bookmark"_s, u"adwaita/user-bookmarks.svg"_s},
      {u"sf:bookmark.fill"_s, u"drawn/bookmark.fill.svg"_s},
      {u"sf:books.vertical"_s, u"adwaita/accessories-dictionary.svg"_s},
      {u"sf:bubble.left"_s, u"drawn/bubble.left.svg"_s},
      {u"sf:cable.connector"_s, u"adwaita/network-wired.svg"_s},
      {u"sf:calendar"_s, u"adwaita/x-office-calendar.svg"_s},
      {u"sf:camera"_s, u"adwaita/camera-photo.svg"_s},
      {u"sf:captions.bubble"_s, u"adwaita/media-view-subtitles.svg"_s},
      {u"sf:checkmark"_s, u"adwaita/object-select.svg"_s},
      {u"sf:checkmark.circle"_s, u"drawn/checkmark.circle.svg"_s},
      {u"sf:checkmark.circle.fill"_s, u"drawn/checkmark.circle.fill.svg"_s},
      {u"sf:checkmark.seal"_s, u"drawn/checkmark.seal.svg"_s},
      {u"sf:checkmark.square.fill"_s, u"adwaita/checkbox-checked.svg"_s},
      {u"sf:chevron.down"_s, u"adwaita/pan-down.svg"_s},
      {u"sf:chevron.right"_s, u"adwaita/pan-end.svg"_s},
      {u"sf:chevron.up.chevron.down"_s, u"drawn/chevron.up.chevron.down.svg"_s},
      {u"sf:circle"_s, u"drawn/circle.svg"_s},
      {u"sf:circle.dashed"_s, u"drawn/circle.dashed.svg"_s},
      {u"sf:circle.dotted"_s, u"drawn/circle.dotted.svg"_s},
      {u"sf:clock"_s, u"drawn/clock.svg"_s},
      {u"sf:clock.arrow.2.circlepath"_s, u"adwaita/document-open-recent.svg"_s},
      {u"sf:clock.arrow.circlepath"_s, u"adwaita/document-open-recent.svg"_s},
      {u"sf:cloud"_s, u"adwaita/weather-overcast.svg"_s},
      {u"sf:cpu"_s, u"drawn/cpu.svg"_s},
      {u"sf:desktopcomputer"_s, u"adwaita/video-display.svg"_s},
      {u"sf:dial.medium"_s, u"drawn/dial.medium.svg"_s},
      {u"sf:doc.text"_s, u"adwaita/text-x-generic.svg"_s},
      {u"sf:dot.radiowaves.left.and.right"_s, u"drawn/dot.radiowaves.left.and.right.svg"_s},
      {u"sf:ear"_s, u"drawn/ear.svg"_s},
      {u"sf:envelope"_s, u"adwaita/mail-unread.svg"_s},
      {u"sf:exclamationmark"_s, u"drawn/exclamationmark.svg"_s},
      {u"sf:exclamationmark.circle"_s, u"drawn/exclamationmark.circle.svg"_s},
      {u"sf:exclamationmark.circle.fill"_s, u"drawn/exclamationmark.circle.fill.svg"_s},
      {u"sf:exclamationmark.triangle"_s, u"drawn/exclamationmark.triangle.svg"_s},
      {u"sf:exclamationmark.triangle.fill"_s, u"adwaita/dialog-warning.svg"_s},
      {u"sf:eye"_s, u"adwaita/view-reveal.svg"_s},
      {u"sf:face.smiling"_s, u"adwaita/face-smile.svg"_s},
      {u"sf:film.stack"_s, u"adwaita/emblem-videos.svg"_s},
      {u"sf:folder"_s, u"adwaita/folder.svg"_s},
      {u"sf:forward.end"_s, u"adwaita/media-skip-forward.svg"_s},
      {u"sf:gauge.with.dots.needle.33percent"_s, u"drawn/gauge.with.dots.needle.33percent.svg"_s},
      {u"sf:gearshape"_s, u"adwaita/emblem-system.svg"_s},
      {u"sf:globe"_s, u"drawn/globe.svg"_s},
      {u"sf:graduationcap"_s, u"drawn/graduationcap.svg"_s},
      {u"sf:hand.raised"_s, u"drawn/hand.raised.svg"_s},
      {u"sf:headphones"_s, u"adwaita/audio-headphones.svg"_s},
      {u"sf:hourglass"_s, u"drawn/hourglass.svg"_s},
      {u"sf:house"_s, u"adwaita/go-home.svg"_s},
      {u"sf:info.circle"_s, u"drawn/info.circle.svg"_s},
      {u"sf:key"_s, u"adwaita/dialog-password.svg"_s},
      {u"sf:laptopcomputer"_s, u"adwaita/computer.svg"_s},
      {u"sf:largecircle.fill.circle"_s, u"adwaita/radio-checked.svg"_s},
      {u"sf:lightbulb"_s, u"drawn/lightbulb.svg"_s},
      {u"sf:line.3.horizontal"_s, u"adwaita/open-menu.svg"_s},
      {u"sf:link"_s, u"drawn/link.svg"_s},
      {u"sf:lock"_s, u"adwaita/changes-prevent.svg"_s},
      {u"sf:lock.shield"_s, u"adwaita/security-high.svg"_s},
      {u"sf:lungs"_s, u"drawn/lungs.svg"_s},
      {u"sf:magnifyingglass"_s, u"adwaita/system-search.svg"_s},
      {u"sf:mic"_s, u"adwaita/audio-input-microphone.svg"_s},
      {u"sf:mic.fill"_s, u"adwaita/audio-input-microphone.svg"_s},
      {u"sf:minus"_s, u"adwaita/list-remove.svg"_s},
      {u"sf:minus.circle"_s, u"drawn/minus.circle.svg"_s},
      {u"sf:minus.magnifyingglass"_s, u"drawn/minus.magnifyingglass.svg"_s},
      {u"sf:music.note"_s, u"adwaita/audio-x-generic.svg"_s},
      {u"sf:newspaper"_s, u"drawn/newspaper.svg"_s},
      {u"sf:paintpalette"_s, u"adwaita/preferences-color.svg"_s},
      {u"sf:paperplane"_s, u"adwaita/mail-send.svg"_s},
      {u"sf:pause"_s, u"adwaita/media-playback-pause.svg"_s},
      {u"sf:pause.fill"_s, u"adwaita/media-playback-pause.svg"_s},
      {u"sf:person"_s, u"drawn/person.svg"_s},
      {u"sf:person.2"_s, u"adwaita/system-users.svg"_s},
      {u"sf:person.3"_s, u"drawn/person.3.svg"_s},
      {u"sf:person.badge.key"_s, u"drawn/person.badge.key.svg"_s},
      {u"sf:person.crop.circle"_s, u"adwaita/avatar-default.svg"_s},
      {u"sf:person.crop.square"_s, u"drawn/person.crop.square.svg"_s},
      {u"sf:person.fill"_s, u"drawn/person.fill.svg"_s},
      {u"sf:person.wave.2"_s, u"drawn/person.wave.2.svg"_s},
      {u"sf:photo"_s, u"adwaita/image-x-generic.svg"_s},
      {u"sf:photo.on.rectangle"_s, u"adwaita/insert-image.svg"_s},
      {u"sf:pin.fill"_s, u"adwaita/view-pin.svg"_s},
      {u"sf:play.circle"_s, u"drawn/play.circle.svg"_s},
      {u"sf:play.fill"_s, u"adwaita/media-playback-start.svg"_s},
      {u"sf:play.rectangle"_s, u"drawn/play.rectangle.svg"_s},
      {u"sf:play.rectangle.fill"_s, u"drawn/play.rectangle.fill.svg"_s},
      {u"sf:plus"_s, u"adwaita/list-add.svg"_s},
      {u"sf:plus.magnifyingglass"_s, u"drawn/plus.magnifyingglass.svg"_s},
      {u"sf:plus.square.on.square"_s, u"drawn/plus.square.on.square.svg"_s},
      {u"sf:record.circle"_s, u"adwaita/media-record.svg"_s},
      {u"sf:rectangle.compress.vertical"_s, u"drawn/rectangle.compress.vertical.svg"_s},
      {u"sf:rectangle.portrait"_s, u"drawn/rectangle.portrait.svg"_s},
      {u"sf:repeat"_s, u"adwaita/media-playlist-repeat.svg"_s},
      {u"sf:return"_s, u"drawn/return.svg"_s},
      {u"sf:s.circle"_s, u"drawn/s.circle.svg"_s},
      {u"sf:safari"_s, u"drawn/safari.svg"_s},
      {u"sf:scissors"_s, u"adwaita/edit-cut.svg"_s},
      {u"sf:scope"_s, u"drawn/scope.svg"_s},
      {u"sf:shippingbox"_s, u"adwaita/package-x-generic.svg"_s},
      {u"sf:sidebar.right"_s, u"adwaita/sidebar-show-right.svg"_s},
      {u"sf:slider.horizontal.3"_s, u"drawn/slider.horizontal.3.svg"_s},
      {u"sf:slider.vertical.3"_s, u"drawn/slider.vertical.3.svg"_s},
      {u"sf:speaker.slash.fill"_s, u"adwaita/audio-volume-muted.svg"_s},
      {u"sf:speaker.wave.2"_s, u"adwaita/audio-volume-medium.svg"_s},
      {u"sf:speaker.wave.3"_s, u"adwaita/audio-volume-high.svg"_s},
      {u"sf:square"_s, u"drawn/square.svg"_s},
      {u"sf:square.and.arrow.down"_s, u"adwaita/document-save.svg"_s},
      {u"sf:square.and.arrow.up"_s, u"drawn/square.and.arrow.up.svg"_s},
      {u"sf:square.grid.2x2"_s, u"adwaita/view-grid.svg"_s},
      {u"sf:square.on.square"_s, u"drawn/square.on.square.svg"_s},
      {u"sf:stop.fill"_s, u"adwaita/media-playback-stop.svg"_s},
      {u"sf:terminal"_s, u"adwaita/utilities-terminal.svg"_s},
      {u"sf:text.aligncenter"_s, u"adwaita/format-justify-center.svg"_s},
      {u"sf:text.alignleft"_s, u"adwaita/format-justify-left.svg"_s},
      {u"sf:text.badge.minus"_s, u"drawn/text.badge.minus.svg"_s},
      {u"sf:text.badge.plus"_s, u"drawn/text.badge.plus.svg"_s},
      {u"sf:text.cursor"_s, u"drawn/text.cursor.svg"_s},
      {u"sf:text.magnifyingglass"_s, u"drawn/text.magnifyingglass.svg"_s},
      {u"sf:text.quote"_s, u"drawn/text.quote.svg"_s},
      {u"sf:trash"_s, u"adwaita/user-trash.svg"_s},
      {u"sf:tray.full"_s, u"drawn/tray.full.svg"_s},
      {u"sf:waveform"_s, u"drawn/waveform.svg"_s},
      {u"sf:waveform.badge.plus"_s, u"drawn/waveform.badge.plus.svg"_s},
      {u"sf:waveform.path"_s, u"drawn/waveform.path.svg"_s},
      {u"sf:wifi.slash"_s, u"adwaita/network-wireless-disabled.svg"_s},
      {u"sf:wind"_s, u"adwaita/weather-windy.svg"_s},
      {u"sf:xmark"_s, u"adwaita/window-close.svg"_s},
      {u"simple-icons:google"_s, u"drawn/google.svg"_s},
  };
  // The list is built once and lives until the program ends, so callers may keep the reference and
  // iterate without copying.
  return list;
}

// The leading ":" makes this a Qt resource path and not a place on disk. The trailing slash is
// part of the contract: the table's paths and the fallback are appended directly, without a
// separator.
QString IconCatalogue::folder() { return u":/Corvane/Design/icons/"_s; }

// This picture has no row in entries(), so code that walks the table, for example to list or check
// all artwork, does not meet it and has to ask for it here.
QString IconCatalogue::fallbackFile() { return folder() + u"drawn/fallback.svg"_s; }

IconArt IconCatalogue::resolve(QStringView id) {
  // Built from entries() on the first call and only read afterwards. The language makes this
  // initialisation thread-safe, so calls from several threads need no lock. The hash spares each
  // lookup a walk through the whole list; the list itself is kept for its order.
  static const QHash<QString, QString> index = [] {
    QHash<QString, QString> map;
    for (const auto& [name, file] : entries()) map.insert(name, file);
    return map;
  }();
  // The hash is keyed by QString, so the view is copied into one for the lookup, and the caller's
  // buffer need only last for this call.
  const auto it = index.constFind(id.toString());
  if (it != index.cend()) {
    // The kind comes from the prefix and not from the table, so a row added under any new prefix
    // is a brand mark unless this test is extended too.
    const auto kind = id.startsWith(u"sf:") ? IconArt::Kind::symbol : IconArt::Kind::brand;
    // The table's relative path is completed here, which lets the folder move by changing folder()
    // alone.
    return {kind, folder() + *it, true};
  }
  // Any other symbol name draws as a symbol too; without artwork here, the visible fallback.
  if (id.startsWith(u"sf:")) return {IconArt::Kind::symbol, fallbackFile(), false};
  // Reached only by ids that are neither listed nor symbols, such as a brand without a row. No
  // fallback picture is given for these, so the caller must handle a result without artwork.
  return {};
}

}  // namespace Corvane
