#pragma once

#include <QLocale>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvane {

// What was said in each episode package, searchable: the words still heard in the edited
// episode, joined into one text, with the edited-timeline frame where each begins. A plain value
// kept in memory only; updating reads packages (blocking), searching reads only memory, both
// off the main thread.
struct SaidIndex {
  // The searchable words of one episode. `starts` and `frames` hold one entry per word (at
  // least one); offsets count UTF-16 code units of `text`. `folded` is the text as the search
  // compares it, `foldedStarts` where each word begins there.
  struct Entry {
    std::int64_t modified = 0;  // the library row's modified time the entry was read for
    QString text;               // the words joined by single spaces
    std::vector<std::int32_t> starts;
    std::vector<std::int64_t> frames;
    std::u16string folded;
    std::vector<std::int32_t> foldedStarts;

    std::size_t count() const { return starts.size(); }
    // The word at `index`, as the transcript spells it.
    QString word(std::size_t index) const;
    // Words `first` to `last` joined by single spaces.
    QString words(std::size_t first, std::size_t last) const;
  };

  // One hit: the package, a quote around the match and the frame where its first word begins.
  struct Hit {
    QUrl url;
    QString quote;
    std::int64_t frame = 0;

    // The package path, "#" and the frame.
    QString id() const;
    friend bool operator==(const Hit&, const Hit&) = default;
  };

  // A package and the modified time of its library row.
  using Package = std::pair<QUrl, std::int64_t>;
  // Set from another thread when the work is no longer wanted; the work then ends early.
  using Cancelled = const std::atomic<bool>*;

  // Shared, so that handing the index to a search copies no words.
  std::map<QUrl, std::shared_ptr<const Entry>> entries;

  // An update's index, and whether it differs from the one it began from (an entry read, dropped
  // or read again, or a package newly found unreadable or gone from that list).
  struct Update;
  // A new index over exactly these packages: an entry read for the same modified time is kept,
  // the others read again (several at a time). A package that reads to no entry is not read
  // again until its time changes.
  Update updated(const std::vector<Package>& packages, Cancelled cancelled = nullptr) const;
  // The words of a package still heard in its edited episode; none when the package cannot be
  // read or nothing in it is heard.
  static std::optional<Entry> read(const QUrl& url, std::int64_t modified);
  // Entry words from a list of (text, edited frame); none when the list is empty.
  static std::optional<Entry> entry(const std::vector<std::pair<QString, std::int64_t>>& words, std::int64_t modified);
  // The hits of the trimmed query (three characters at least) in the packages in that order,
  // ignoring case and diacritics: at most `perEpisode` from one episode and `most` in all (the
  // episodes searched a few at a time).
  std::vector<Hit> hits(const QString& query, const std::vector<QUrl>& urls, const QLocale& locale, int perEpisode,
                        int most, Cancelled cancelled = nullptr) const;

  // Packages that read to no entry, with the time they were read for.
  std::map<QUrl, std::int64_t> unread;
};

struct SaidIndex::Update {
  SaidIndex index;
  bool changed = false;
};

}  // namespace Corvane
