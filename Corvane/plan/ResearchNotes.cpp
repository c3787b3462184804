/*
 * Copies chosen files into an episode package as notes and reads text back out of such files.
 * Copying is all or nothing: a failure removes the copies made so far and returns the error.
 * Reading goes from a path or a package note through a check for a regular file to one text()
 * overload, which picks the PDF or plain-text decoder by extension. Readers answer with nothing
 * when there is no usable text, so callers need not tell an unreadable file from a blank one.
 */
#include "ResearchNotes.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/base/Folder.hpp"

#include <QFileInfo>
#include <QStringDecoder>

#include <poppler-document.h>
#include <poppler-page.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvane {

namespace {

// Must be called right after the failing call, since later system calls may overwrite errno.
std::error_code lastError() { return {errno, std::generic_category()}; }

// Copies the open source into the new file; false with errno set when a read or write fails.
bool copyAll(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take less than it was given. If 65536 bytes were read and 40000 went out, the
    // next round starts at offset 40000 with 25536 left.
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
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // Opened without waiting so that no pipe could hold the opening; a regular file reads the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // An empty file gives an empty string, not nothing; text() turns that into no text later.
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    bytes.append(buffer, std::size_t(got));
  }
}

QString pdfText(std::string_view bytes) {
  // poppler takes the length as an int, so a larger file is refused before the cast could cut its
  // size.
  if (bytes.size() > std::size_t(INT_MAX)) return {};
  const std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
  if (!document || document->is_locked()) return {};
  QStringList pages;
  for (int i = 0; i < document->pages(); ++i) {
    const std::unique_ptr<poppler::page> page(document->create_page(i));
    // A page that can't be made is left out and the rest of the document is still read.
    if (!page) continue;
    // The byte array has no closing NUL, so its size is passed along.
    const poppler::byte_array utf8 = page->text().to_utf8();
    pages << QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  }
  return pages.join(u'\n');
}

// UTF-8 when the bytes are that (and hold no NUL, which UTF-16 text of Latin letters would);
// otherwise the encoding ICU's detector finds likeliest.
QString plainText(std::string_view bytes) {
  // "Hi" in little-endian UTF-16 is 48 00 69 00, which is also valid UTF-8. Without the NUL test
  // it would decode without an error, with a NUL after each letter.
  if (bytes.find('\0') == std::string_view::npos) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) return text;
  }
  if (bytes.size() > std::size_t(INT32_MAX)) return {};
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
  if (U_FAILURE(status)) return {};
  // The detector keeps a pointer to the bytes and does not copy them, so they must stay in place
  // until the match has been read.
  ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || !match) return {};
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || !name) return {};
  const icu::UnicodeString decoded(bytes.data(), int32_t(bytes.size()), name);
  if (decoded.isBogus()) return {};
  // Both sides hold UTF-16, so the units are copied as they are. A leading byte order mark is then
  // removed, as it is no part of the text.
  QString text(reinterpret_cast<const QChar*>(decoded.getBuffer()), decoded.length());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

// The other overloads end here. The extension is compared in lower case, word-processor formats
// give nothing, and an unknown or missing extension is tried as plain text. Text of white space
// alone also counts as none.
std::optional<QString> ResearchNotes::text(std::string_view bytes, const QString& extension) {
  const QString kind = extension.toLower();
  QString text;
  if (kind == u"pdf")
    text = pdfText(bytes);
  else if (kind == u"docx" || kind == u"doc" || kind == u"rtf" || kind == u"rtfd")
    return std::nullopt;
  else
    text = plainText(bytes);
  if (text.trimmed().isEmpty()) return std::nullopt;
  return text;
}

std::optional<QString> ResearchNotes::text(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const VezuveVor::FileHandle handle(fd);
  const auto bytes = readAll(handle.get());
  if (!bytes) return std::nullopt;
  return text(*bytes, QFileInfo(QString::fromStdString(file.string())).suffix());
}

// Takes the stored form of a note's name: "notes/a.txt" opens "a.txt" beneath the package's notes
// folder. A name without that prefix is refused before anything is opened.
std::optional<QString> ResearchNotes::text(const std::string& file, const VezuveVor::EpisodePackage& package) {
  static constexpr std::string_view folder = "notes/";
  if (!file.starts_with(folder)) return std::nullopt;
  const auto root = VezuveVor::Folder::open(package.url);
  if (!root) return std::nullopt;
  const auto notes = root->folder("notes");
  if (!notes) return std::nullopt;
  const auto handle = notes->openFile(std::string_view(file).substr(folder.size()), O_RDONLY | O_NONBLOCK);
  if (!handle) return std::nullopt;
  const auto bytes = readAll(handle->get());
  if (!bytes) return std::nullopt;
  return text(*bytes, QFileInfo(QString::fromStdString(file)).suffix());
}

// Patterns of files that can be chosen as notes. This is wider than what text() can read: rtf, doc
// and docx are listed here but give no text there.
QStringList ResearchNotes::kinds() {
  return {QStringLiteral("*.pdf"), QStringLiteral("*.txt"), QStringLiteral("*.rtf"),      QStringLiteral("*.docx"),
          QStringLiteral("*.doc"), QStringLiteral("*.md"),  QStringLiteral("*.markdown"), QStringLiteral("*.text")};
}

std::expected<std::vector<VezuveVor::Note>, std::error_code> ResearchNotes::add(
    const QList<QUrl>& files, const VezuveVor::EpisodePackage& package) {
  std::vector<VezuveVor::Note> notes;
  // Returns before the package is opened, so an empty choice succeeds without touching the disk.
  if (files.isEmpty()) return notes;
  // Everything is written beneath the package's own descriptor, so no link leads the copies out.
  auto root = VezuveVor::Folder::open(package.url);
  if (!root) return std::unexpected(root.error());
  auto folder = root->folder("notes", true);
  if (!folder) return std::unexpected(folder.error());
  // Removes the copies listed in `notes` at the moment it runs. substr(6) cuts "notes/", because
  // the names are resolved against the folder's own descriptor.
  const auto undo = [&] {
    for (const auto& note : notes) ::unlinkat(folder->fd(), note.file.substr(6).c_str(), 0);
  };
  for (const QUrl& url : files) {
    const QFileInfo source(url.toLocalFile());
    const QString suffix = source.suffix().toLower();
    // A fresh id as the name keeps two sources called plan.PDF apart; each becomes its id plus
    // ".pdf". The original name goes into the note for display.
    std::string stored = VezuveVor::EntityID::make('n').value;
    if (!suffix.isEmpty()) stored += "." + suffix.toStdString();
    const int from = url.isLocalFile() ? ::open(source.filePath().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (from < 0) {
      // errno means something only if open() was really called, so an address that is not a local
      // file gets its own error. It is saved before undo(), whose calls may change errno.
      const std::error_code error = url.isLocalFile() ? lastError() : std::make_error_code(std::errc::invalid_argument);
      undo();
      return std::unexpected(error);
    }
    // O_EXCL makes an existing name an error instead of writing over that file.
    auto to = folder->openFile(stored, O_WRONLY | O_CREAT | O_EXCL, 0644);
    std::error_code error;
    if (!to)
      error = to.error();
    else if (!copyAll(from, to->get()) || ::fsync(to->get()) != 0)
      error = lastError();
    ::close(from);
    if (error) {
      // The failed copy is not in `notes` yet, so undo() would miss it. It is removed only if it
      // was opened here; after an O_EXCL refusal the file belongs to something else.
      if (to) ::unlinkat(folder->fd(), stored.c_str(), 0);
      undo();
      return std::unexpected(error);
    }
    notes.push_back({"notes/" + stored, source.fileName().toStdString()});
  }
  // The contents were synced one by one in the loop; the folder is synced once, after the last
  // copy.
  folder->sync();
  return notes;
}

}  // namespace Corvane
