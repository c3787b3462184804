/*
 * Carries out text commands against the running window and answers each with a reply in plain
 * text. run splits a line into words, chooses a branch by the first one and checks its arguments
 * before acting. It then replies with the outcome, or with "drive refused" and the line as it
 * came. The episode, the canvas and file choices are reached through the DriveDesk, which must
 * outlive the coroutine. Replies go through one writer shared by the whole process, stdout unless
 * setOutput has replaced it.
 */
#include "Drive.hpp"

#include "DriveChannel.hpp"

#include <QAccessible>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace Qt::StringLiterals;

namespace Corvane {

namespace {

// Episode positions and lengths are counted in these frames while commands and replies speak in
// seconds, so "seek 2.5" goes to frame 120000.
constexpr double framesPerSecond = 48'000;

std::function<void(const QString&)>& output() {
  // Kept in a function-local static and handed out by reference, so that setOutput can assign over
  // it.
  static std::function<void(const QString&)> write = [](const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is held back in a buffer, so without the flush a reader waiting for a reply
    // might not see it.
    std::fflush(stdout);
  };
  return write;
}

QString twoDecimals(double value) { return QString::asprintf("%.2f", value); }

// A time in seconds as a frame count, when it is finite and fits.
std::optional<std::int64_t> framesOf(double seconds) {
  const double frames = std::trunc(seconds * framesPerSecond);
  // Casting a double outside the 64-bit range is undefined, so the limits sit just inside it. The
  // finite test is needed because number accepts "inf" and "nan".
  if (!std::isfinite(frames) || frames < -9.2e18 || frames > 9.2e18) return std::nullopt;
  return std::int64_t(frames);
}

// Words that are not numbers are left out rather than failing the list, so callers judge by the
// count: "hit 10 x 20" yields 10 and 20.
std::vector<double> numbersAfterTheFirst(const QStringList& words) {
  std::vector<double> numbers;
  for (qsizetype i = 1; i < words.size(); ++i)
    if (const auto n = Drive::number(words[i])) numbers.push_back(*n);
  return numbers;
}

qsizetype characters(const QString& text) {
  // Counts what a reader sees as one character: an "e" followed by a combining accent is two code
  // units but counts once.
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

// Files handed to "bring" must be ones the user could open anyway: existing, readable files.
std::optional<QList<QUrl>> openableFiles(const QStringList& paths) {
  QList<QUrl> urls;
  for (const auto& path : paths) {
    const QFileInfo info(path);
    // One unusable path rejects the whole list. An empty list passes as an empty result, so run
    // tests for that first.
    if (!info.isFile() || !info.isReadable()) return std::nullopt;
    urls.append(QUrl::fromLocalFile(info.absoluteFilePath()));
  }
  return urls;
}

// What a chooser is answered with: files as "bring" takes them, or one existing folder the user
// can read, as a folder chooser would give.
std::optional<QList<QUrl>> choosable(const QStringList& paths) {
  // A folder is accepted only on its own; beside other paths it reaches openableFiles, which
  // rejects it.
  if (paths.size() == 1) {
    const QFileInfo info(paths.first());
    if (info.isDir() && info.isReadable()) return QList<QUrl>{QUrl::fromLocalFile(info.absoluteFilePath())};
  }
  return openableFiles(paths);
}

}  // namespace

void Drive::setOutput(std::function<void(const QString&)> write) { output() = std::move(write); }

void Drive::reply(const QString& text) { output()(text); }

void Drive::start(DriveDesk* desk) {
  // Controls publish their roles and names only while the platform's accessibility is on, as
  // it is when a screen reader runs.
  if (QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration())
    if (QPlatformAccessibility* accessibility = platform->accessibility()) accessibility->setActive(true);
  // Only the first call makes a channel, so a later call with another desk keeps the first one,
  // though it still replies.
  static DriveChannel* channel = new DriveChannel(desk);  // lives as long as the process
  Q_UNUSED(channel);
  reply(u"drive ready"_s);
}

QStringList Drive::words(const QString& line) { return line.split(u' ', Qt::SkipEmptyParts); }

std::optional<double> Drive::number(const QString& word) {
  const QByteArray bytes = word.toUtf8();
  // strtod would skip leading white space by itself, so it is turned away here.
  if (bytes.isEmpty() || std::isspace(static_cast<unsigned char>(bytes.front()))) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(bytes.constData(), &end);
  // The whole word must be consumed: "12px" stops at "p" and gives nothing.
  if (end != bytes.constData() + bytes.size()) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> Drive::keyCode(const QString& word) {
  QStringView digits(word);
  if (digits.startsWith(u'+')) digits = digits.sliced(1);
  // Five digits at most keep toInt from overflowing. "+36" gives 36, while "000036" is refused for
  // its length.
  if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') return std::nullopt;
  const int value = digits.toInt();
  if (value > 65535) return std::nullopt;
  return std::uint16_t(value);
}

// Builds three lines: totals, parts and clips. A segment starting at frame 48000 and 72000 long
// reads "1.00+1.50". Absent values still fill their place: "?" for a source name, "-" for undo and
// redo, 0.00 for the position.
QString Drive::statusText(const DriveEpisode& e) {
  QStringList parts;
  for (const auto& segment : e.segments)
    parts << twoDecimals(double(segment.start) / framesPerSecond) + u'+' +
                 twoDecimals(double(segment.length) / framesPerSecond);
  QStringList clips;
  for (const auto& clip : e.clipList)
    clips << clip.sourceName.value_or(u"?"_s) + u" level="_s + QString::number(clip.level) + u" fade="_s +
                 twoDecimals(double(clip.fadeIn) / framesPerSecond) + u'/' +
                 twoDecimals(double(clip.fadeOut) / framesPerSecond);
  return u"drive status sources="_s + QString::number(e.sources) + u" takes="_s + QString::number(e.takes) +
         u" clips="_s + QString::number(e.clips) + u" cuts="_s + QString::number(e.cuts) + u" length_s="_s +
         twoDecimals(double(e.length) / framesPerSecond) + u" playing="_s + (e.playing ? u"yes"_s : u"no"_s) +
         u" position_s="_s + twoDecimals(double(e.position.value_or(0)) / framesPerSecond) + u" missing="_s +
         QString::number(e.missing) + u" underruns="_s + QString::number(e.underruns) + u" undo="_s +
         e.undo.value_or(u"-"_s) + u" redo="_s + e.redo.value_or(u"-"_s) + u"\ndrive parts "_s + parts.join(u' ') +
         u"\ndrive clips "_s + clips.join(u" | "_s);
}

QString Drive::status(const DriveDesk& desk) {
  const auto episode = desk.episode();
  return episode ? statusText(*episode) : u"drive status no-episode"_s;
}

// The line is taken by value because swipe and drag suspend, and the two lambdas below refer to it
// afterwards.
QCoro::Task<> Drive::run(QString line, DriveDesk* desk) {
  const QStringList w = words(line);
  // A blank line gives an empty command here, which matches no branch and is refused.
  const QString command = w.value(0);
  auto refuse = [&line] { reply(u"drive refused "_s + line); };
  // Takes the text after the command with its spacing intact, which the split words have lost.
  // Each n is the command's length plus one space, as 6 for "press ".
  auto raw = [&line](qsizetype n) { return line.mid(n); };

  if (command == u"status"_s) {
    reply(status(*desk));
  } else if (command == u"controls"_s) {
    reply(controls(w.mid(1).join(u' ')));
  } else if (command == u"texts"_s) {
    reply(texts(w.mid(1).join(u' ')));
  } else if (command == u"frames"_s) {
    reply(frames(w.mid(1).join(u' ')));
  } else if (command == u"layout"_s && w.size() == 1) {
    reply(layout());
  } else if (command == u"where"_s && w.size() == 1) {
    // Where the window is: the place it shows.
    const QString place = desk->place();
    if (place.isEmpty())
      refuse();
    else
      reply(u"drive where "_s + place);
  } else if (command == u"where"_s) {
    const auto seconds = w.size() == 2 ? number(w[1]) : std::nullopt;
    DriveCanvas* canvas = desk->canvas();
    // framesOf serves only as a range check here; place is given the seconds themselves.
    const auto where = seconds && framesOf(*seconds) && canvas ? place(*seconds, *canvas) : std::nullopt;
    if (!where)
      refuse();
    else
      reply(*where);
  } else if (command == u"press"_s) {
    if (press(raw(6)))
      reply(u"drive pressed "_s + raw(6));
    else
      refuse();
  } else if (command == u"hit"_s) {
    const auto numbers = numbersAfterTheFirst(w);
    if (numbers.size() != 2)
      refuse();
    else
      reply(u"drive hit "_s + hit({numbers[0], numbers[1]}));
  } else if (command == u"key"_s) {
    const auto code = w.size() >= 2 ? keyCode(w[1]) : std::nullopt;
    if (!code) {
      refuse();
    } else {
      // The modifiers may come in either order after the code, and other words there are ignored.
      key(*code, w.mid(2).contains(u"cmd"_s), w.mid(2).contains(u"shift"_s));
      reply(u"drive pressed "_s + raw(4));
    }
  } else if (command == u"type"_s) {
    const QString text = raw(5);
    if (!text.isEmpty() && type(text))
      reply(u"drive typed "_s + QString::number(characters(text)));
    else
      refuse();
  } else if (command == u"focus"_s) {
    reply(focusLine());
  } else if (command == u"seek"_s) {
    const auto seconds = w.size() == 2 ? number(w[1]) : std::nullopt;
    const auto frame = seconds ? framesOf(*seconds) : std::nullopt;
    // Nothing is sought unless the desk is editing, even when the time itself is good.
    if (!frame || !desk->editing()) {
      refuse();
    } else {
      desk->seek(*frame);
      reply(u"drive seeked "_s + w[1]);
    }
  } else if (command == u"swipe"_s) {
    const auto distance = w.size() == 2 ? number(w[1]) : std::nullopt;
    DriveCanvas* canvas = desk->canvas();
    if (!distance || !std::isfinite(*distance) || std::abs(*distance) > 1e9 || !canvas)
      refuse();
    else
      reply(co_await swipe(*distance, canvas));
  } else if (command == u"zoom"_s) {
    const auto factor = w.size() == 2 ? number(w[1]) : std::nullopt;
    DriveCanvas* canvas = desk->canvas();
    // Written as a negated "greater than" so that nan, which fails any comparison, is refused
    // along with zero and negatives.
    if (!factor || !(*factor > 0) || !std::isfinite(*factor) || !canvas) {
      refuse();
    } else {
      canvas->zoom(*factor);
      reply(u"drive zoomed "_s + w[1]);
    }
  } else if (command == u"drag"_s) {
    const auto numbers = numbersAfterTheFirst(w);
    if (numbers.size() != 4 ||
        !std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); })) {
      refuse();
    } else {
      // The four numbers are two points: "drag 10 20 110 20" passes (10, 20) and (110, 20). The
      // reply waits until the drag has finished.
      co_await drag({numbers[0], numbers[1]}, {numbers[2], numbers[3]});
      reply(u"drive dragged "_s + raw(5));
    }
  } else if (command == u"bring"_s) {
    // Paths are parted by "|" because they may contain spaces.
    const QStringList paths = raw(6).split(u'|', Qt::SkipEmptyParts);
    const auto handler = desk->bring();
    const auto urls = paths.isEmpty() || !handler ? std::nullopt : openableFiles(paths);
    if (!urls) {
      refuse();
    } else {
      handler(*urls);
      reply(u"drive bringing "_s + QString::number(paths.size()));
    }
  } else if (command == u"choose"_s) {
    const QStringList paths = raw(7).split(u'|', Qt::SkipEmptyParts);
    const auto urls = paths.isEmpty() ? std::nullopt : choosable(paths);
    // The desk is asked only once the paths have passed, and its own refusal is reported in the
    // same way.
    if (!urls || !desk->choose(*urls))
      refuse();
    else
      reply(u"drive chosen "_s + QString::number(paths.size()));
  } else {
    refuse();
  }
  co_return;
}

}  // namespace Corvane
