#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace Corvane {

// What happened to the latest episodes in the last fourteen days, read from files on disk alone:
// transcripts that came back, clip videos and the scene video written, the folder of files for
// podcast hosts written. Times are whole seconds since 1970, sizes byte counts. Plain values.
struct HomeFacts {
  // One episode to look at.
  struct Place {
    QUrl url;  // the package
    std::int64_t number = 0;
    std::int64_t length = 0;  // frames at 48 kHz
    QString movies;           // the folder of its clip and scene videos
    QString host;             // the folder of its files for podcast hosts
    QString sceneFile;        // the scene video's file name in `movies`
  };

  struct Item {
    struct Transcribed {
      std::int64_t length = 0;  // frames
      std::int64_t cuts = 0;    // cleanup cuts suggested
      friend bool operator==(const Transcribed&, const Transcribed&) = default;
    };
    struct Clips {
      std::int64_t count = 0;  // distinct clips
      std::int64_t bytes = 0;
      friend bool operator==(const Clips&, const Clips&) = default;
    };
    struct Scene {
      std::int64_t seconds = 0;  // the voice take's length
      friend bool operator==(const Scene&, const Scene&) = default;
    };
    struct HostFolder {
      std::int64_t bytes = 0;
      friend bool operator==(const HostFolder&, const HostFolder&) = default;
    };
    using Kind = std::variant<Transcribed, Clips, Scene, HostFolder>;

    QUrl url;
    std::int64_t number = 0;
    Kind kind;
    std::int64_t at = 0;  // the newest modification time of the files behind the fact

    // The package path, "#" and the kind with its values ("…#clips(count: 3, bytes: 120)").
    QString id() const;
    friend bool operator==(const Item&, const Item&) = default;
  };

  // The episode whose clip videos were written last.
  struct Clips {
    QUrl url;
    std::int64_t number = 0;
    std::int64_t count = 0;
    friend bool operator==(const Clips&, const Clips&) = default;
  };

  static constexpr std::int64_t window = 14 * 24 * 60 * 60;
  static constexpr std::size_t mostPlaces = 6;
  static constexpr std::size_t mostItems = 4;

  std::vector<Item> items;  // newest first, at most four
  std::optional<Clips> clips;

  // Looks at the first six places. Blocking file work; never fails (what cannot be read counts
  // as missing).
  static HomeFacts read(const std::vector<Place>& places, std::int64_t now);

  friend bool operator==(const HomeFacts&, const HomeFacts&) = default;
};

}  // namespace Corvane
