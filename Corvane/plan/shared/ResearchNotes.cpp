/*
 * Copies the user's files into an episode package and turns note files back into plain text. Both
 * overloads of text() that take a file open it in their own way, read it whole through readAll()
 * and hand the bytes to the third, which picks the reader by extension. add() reports why it
 * failed; text() gives nothing whatever the cause. No state is kept between calls.
 */
#include "ResearchNotes.hpp"

#include "NoteReaders.hpp"
#include "PlanTexts.hpp"

#include "VezuveVor/base/Blank.hpp"
#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/base/Folder.hpp"

#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane {

namespace {

// Takes errno as it stands, so call it before anything else that could change it, a clean-up
// included.
std::error_code lastError() { return {errno, std::generic_category()}; }

// Copies the open source into the new file; false with errno set when a read or write fails.
bool copyAll(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    // A read may give less than the buffer holds; 0 is the end of the file, and an interrupted
    // call (EINTR) is made again.
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than offered: of 65536 read, a write of 40000 leaves 25536 to
    // send from offset 40000.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, std::size_t(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

// The whole of an open regular file; nothing for anything else (a pipe would never end) or when a
// read fails.
std::optional<std::string> readAll(int fd) {
  struct stat status {};
  // Asks the open descriptor, not the path, so the file checked is the one read below.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // Opened without waiting so that no pipe could hold the opening; a regular file reads the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      // What was read so far is dropped: a note is given whole or not at all.
      return std::nullopt;
    }
    bytes.append(buffer, std::size_t(got));
  }
}

}  // namespace

std::optional<QString> ResearchNotes::text(std::string_view bytes, const QString& extension) {
  // "PDF" and "pdf" choose the same reader. An extension without a reader of its own, or none at
  // all ("README"), is read as plain text.
  const QString kind = extension.toLower();
  QString text;
  if (kind == u"pdf")
    text = NoteReaders::pdf(bytes);
  else if (kind == u"docx")
    text = NoteReaders::docx(bytes);
  else if (kind == u"doc")
    text = NoteReaders::doc(bytes);
  else if (kind == u"rtf" || kind == u"rtfd")
    text = NoteReaders::rtf(bytes);
  else
    text = NoteReaders::plain(bytes);
  // A reader that fails gives an empty text, so this one check covers both failure and a note
  // without words.
  if (VezuveVor::isBlank(text.toStdString())) return std::nullopt;
  return text;
}

std::optional<QString> ResearchNotes::text(const std::filesystem::path& file) {
  // The part after the last dot: "Paper.v2.PDF" gives "PDF".
  const QString extension = QFileInfo(QString::fromStdString(file.string())).suffix();
  // An RTFD document is a folder whose text is its "TXT.rtf".
  const bool folder = extension.toLower() == u"rtfd";
  const std::filesystem::path read = folder ? file / "TXT.rtf" : file;
  // O_NONBLOCK lets the opening of a pipe without a writer return at once; readAll() then refuses
  // it.
  const int fd = ::open(read.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The handle owns the descriptor from here on, so the returns below need no close.
  const VezuveVor::FileHandle handle(fd);
  const auto bytes = readAll(handle.get());
  if (!bytes) return std::nullopt;
  return text(*bytes, extension);
}

std::optional<QString> ResearchNotes::text(const std::string& file, const VezuveVor::EpisodePackage& package) {
  static constexpr std::string_view folder = "notes/";
  if (!file.starts_with(folder)) return std::nullopt;
  const auto root = VezuveVor::Folder::open(package.url);
  if (!root) return std::nullopt;
  const auto notes = root->folder("notes");
  if (!notes) return std::nullopt;
  // The prefix is cut off, leaving "n_1.pdf" of "notes/n_1.pdf".
  const std::string_view name = std::string_view(file).substr(folder.size());
  if (!VezuveVor::isUsableAsName(name)) return std::nullopt;  // one name inside "notes/", no deeper
  const QString extension = QFileInfo(QString::fromStdString(file)).suffix();
  std::optional<std::string> bytes;
  if (extension.toLower() == u"rtfd") {
    // An RTFD document is a folder whose text is its "TXT.rtf", read beneath it too.
    const auto document = notes->folder(std::string(name));
    if (!document) return std::nullopt;
    const auto handle = document->openFile("TXT.rtf", O_RDONLY | O_NONBLOCK);
    if (handle) bytes = readAll(handle->get());
  } else {
    const auto handle = notes->openFile(name, O_RDONLY | O_NONBLOCK);
    if (handle) bytes = readAll(handle->get());
  }
  if (!bytes) return std::nullopt;
  return text(*bytes, extension);
}

QStringList ResearchNotes::kinds() {
  return {QStringLiteral("*.pdf"), QStringLiteral("*.txt"), QStringLiteral("*.rtf"),      QStringLiteral("*.docx"),
          QStringLiteral("*.doc"), QStringLiteral("*.md"),  QStringLiteral("*.markdown"), QStringLiteral("*.text")};
}

QString ResearchNotes::nameFilter() {
  // Both parts go in through one arg() call, so a "%2" inside the first would not be replaced.
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(PlanTexts::notesFiles), kinds().join(u' '));
}

std::expected<std::vector<VezuveVor::Note>, std::error_code> ResearchNotes::add(
    const QList<QUrl>& files, const VezuveVor::EpisodePackage& package) {
  std::vector<VezuveVor::Note> notes;
  // Returns before the package is opened, so an empty choice creates no "notes" folder.
  if (files.isEmpty()) return notes;
  // Everything is written beneath the package's own descriptor, so no link leads the copies out.
  auto root = VezuveVor::Folder::open(package.url);
  if (!root) return std::unexpected(root.error());
  auto folder = root->folder("notes", true);
  if (!folder) return std::unexpected(folder.error());
  // Removes the copies finished so far. substr(6) cuts "notes/" off, since unlinkat() takes the
  // name relative to the folder's descriptor.
  const auto undo = [&] {
    for (const auto& note : notes) ::unlinkat(folder->fd(), note.file.substr(6).c_str(), 0);
  };
  for (const QUrl& url : files) {
    const QFileInfo source(url.toLocalFile());
    const QString suffix = source.suffix().toLower();
    // The stored name owes only its extension to the source: "Paper.PDF" becomes a fresh "n"
    // identifier and ".pdf". The same file given twice therefore gives two notes.
    std::string stored = VezuveVor::EntityID::make('n').value;
    if (!suffix.isEmpty()) stored += "." + suffix.toStdString();
    const int from = url.isLocalFile() ? ::open(source.filePath().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (from < 0) {
      // The error is taken before undo(), whose unlinkat() calls could overwrite errno.
      const std::error_code error = url.isLocalFile() ? lastError() : std::make_error_code(std::errc::invalid_argument);
      undo();
      return std::unexpected(error);
    }
    // O_EXCL makes the opening fail when the name exists, so an existing note is not written over.
    auto to = folder->openFile(stored, O_WRONLY | O_CREAT | O_EXCL, 0644);
    std::error_code error;
    if (!to)
      error = to.error();
    else if (!copyAll(from, to->get()) || ::fsync(to->get()) != 0)
      error = lastError();
    ::close(from);
    if (error) {
      // The copy in progress is not in `notes` yet, so undo() would miss it. When the opening
      // itself failed, nothing of this call's bears that name and nothing is removed.
      if (to) ::unlinkat(folder->fd(), stored.c_str(), 0);
      undo();
      return std::unexpected(error);
    }
    // Recorded only once copied and synced. The note keeps the user's own file name beside the
    // stored path.
    notes.push_back({"notes/" + stored, source.fileName().toStdString()});
  }
  folder->sync();
  return notes;
}

}  // namespace Corvane
