#include "ResearchNotes.hpp"

#include "VezuveVor/base/EntityID.hpp"
#include "VezuveVor/base/Folder.hpp"

#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Corvane {

namespace {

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

}  // namespace

QStringList ResearchNotes::kinds() {
  return {QStringLiteral("*.pdf"), QStringLiteral("*.txt"), QStringLiteral("*.rtf"),      QStringLiteral("*.docx"),
          QStringLiteral("*.doc"), QStringLiteral("*.md"),  QStringLiteral("*.markdown"), QStringLiteral("*.text")};
}

std::expected<std::vector<VezuveVor::Note>, std::error_code> ResearchNotes::add(
    const QList<QUrl>& files, const VezuveVor::EpisodePackage& package) {
  std::vector<VezuveVor::Note> notes;
  if (files.isEmpty()) return notes;
  // Everything is written beneath the package's own descriptor, so no link leads the copies out.
  auto root = VezuveVor::Folder::open(package.url);
  if (!root) return std::unexpected(root.error());
  auto folder = root->folder("notes", true);
  if (!folder) return std::unexpected(folder.error());
  const auto undo = [&] {
    for (const auto& note : notes) ::unlinkat(folder->fd(), note.file.substr(6).c_str(), 0);
  };
  for (const QUrl& url : files) {
    const QFileInfo source(url.toLocalFile());
    const QString suffix = source.suffix().toLower();
    std::string stored = VezuveVor::EntityID::make('n').value;
    if (!suffix.isEmpty()) stored += "." + suffix.toStdString();
    const int from = url.isLocalFile() ? ::open(source.filePath().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (from < 0) {
      const std::error_code error = url.isLocalFile() ? lastError() : std::make_error_code(std::errc::invalid_argument);
      undo();
      return std::unexpected(error);
    }
    auto to = folder->openFile(stored, O_WRONLY | O_CREAT | O_EXCL, 0644);
    std::error_code error;
    if (!to)
      error = to.error();
    else if (!copyAll(from, to->get()) || ::fsync(to->get()) != 0)
      error = lastError();
    ::close(from);
    if (error) {
      if (to) ::unlinkat(folder->fd(), stored.c_str(), 0);
      undo();
      return std::unexpected(error);
    }
    notes.push_back({"notes/" + stored, source.fileName().toStdString()});
  }
  folder->sync();
  return notes;
}

}  // namespace Corvane
