/*
 * Turns the bytes of a research note into plain text, each function handling one format. An empty
 * string stands for failure, so a caller can't tell an unreadable note from one without text. PDF
 * goes to a module loaded at run time, .docx is unzipped and parsed in memory, .doc is handed to a
 * child process, and other text is tried by byte-order mark, then as UTF-8, then through ICU's
 * detector. The calls share no state but the loaded PDF function.
 */
#include "NoteReaders.hpp"

#include "Module.hpp"
#include "NotePdfModule.hpp"
#include "Zip.hpp"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include <climits>
#include <cstring>
#include <memory>

namespace Corvane::NoteReaders {

namespace {

// ICU takes the length as an int32_t, so larger input is refused before the cast could cut it.
// Bytes that don't fit the encoding become U+FFFD instead of failing, which is why plain() scans a
// guessed text afterwards. The cast works because both types hold UTF-16 code units, and QString
// copies them before `text` goes away.
QString decoded(std::string_view bytes, const char* encoding) {
  if (bytes.size() > std::size_t(INT32_MAX)) return {};
  const icu::UnicodeString text(bytes.data(), int32_t(bytes.size()), encoding);
  if (text.isBogus()) return {};
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// substr() clamps to what is there, so input shorter than the mark compares unequal.
bool startsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

}  // namespace

QString pdf(std::string_view bytes) {
  // The module is loaded on the first PDF, and kept.
  static const auto read = cv::module::function<void(const char*, std::size_t, QString*)>(
      NotePdfModule::fileName, NotePdfModule::function, "The text of PDF notes");
  QString text;
  // A load that gave no function is remembered by the static too: later PDFs then give an empty
  // text without another try.
  if (read) read(bytes.data(), bytes.size(), &text);
  return text;
}

QString docx(std::string_view bytes) {
  static constexpr zip_uint64_t most = 64 * 1024 * 1024;
  zip_error_t error;
  zip_error_init(&error);
  // The source reads from `bytes` without copying, and the 0 tells libzip not to free them, so the
  // view must stay valid until the archive is discarded.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) return {};
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  // A successful open hands the source to the archive, which frees it; after a failed open it is
  // still ours to free.
  if (!archive) {
    zip_source_free(source);
    return {};
  }
  const std::unique_ptr<zip_t, decltype(&zip_discard)> owned(archive, &zip_discard);
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The unpacked size is checked before the buffer is allocated, so a small archive that expands
  // hugely costs no memory. The valid bit has to be tested first, as stat.size means nothing
  // without it.
  if (zip_stat(archive, "word/document.xml", 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || stat.size > most)
    return {};
  zip_file_t* file = zip_fopen(archive, "word/document.xml", 0);
  if (!file) return {};
  QByteArray xml(qsizetype(stat.size), Qt::Uninitialized);
  const zip_int64_t got = zip_fread(file, xml.data(), stat.size);
  zip_fclose(file);
  if (got < 0) return {};
  // A read may give fewer bytes than asked for; the rest of the buffer is uninitialized and must
  // not reach the parser.
  xml.truncate(qsizetype(got));

  static const QString word = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
  QXmlStreamReader reader(xml);
  QString text;
  bool inText = false;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    // Elements are matched by namespace, not by prefix, since a document may bind any prefix to
    // it. A paragraph with the t text "One", a tab and the t text "Two" comes out as One, a tab,
    // Two and a line feed.
    const bool ours = reader.namespaceUri() == word;
    if (token == QXmlStreamReader::StartElement && ours) {
      const auto name = reader.name();
      if (name == u"t")
        inText = true;
      else if (name == u"tab")
        text += u'\t';
      else if (name == u"br" || name == u"cr")
        text += u'\n';
    } else if (token == QXmlStreamReader::EndElement && ours) {
      const auto name = reader.name();
      if (name == u"t")
        inText = false;
      else if (name == u"p")
        text += u'\n';
    } else if (token == QXmlStreamReader::Characters && inText) {
      // Characters outside a t element, such as whitespace between tags, are not the document's
      // text. One run may arrive in several tokens, hence the appending.
      text += reader.text();
    }
  }
  // Malformed XML discards the text gathered so far too, so a damaged note is never given in part.
  if (reader.hasError()) return {};
  return text;
}

QString doc(std::string_view bytes, const Child& child) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("antiword"));
  if (program.isEmpty()) return {};
  // A private copy: the note itself was opened beneath the package and is never named to it.
  QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("corvane-note-XXXXXX")));
  if (!folder.isValid()) return {};
  QFile copy(folder.filePath(QStringLiteral("note.doc")));
  if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
    return {};
  // Closing flushes the buffered bytes, so the child finds the whole file.
  copy.close();

  QProcess process;
  process.setProcessChannelMode(QProcess::SeparateChannels);
  // With the null device as input the child can't sit waiting for any.
  process.setStandardInputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.start(program, {QStringLiteral("-w"), QStringLiteral("0"), copy.fileName()});
  if (!process.waitForStarted(int(child.limit.count()))) return {};
  // Counted from here, so the time spent waiting for the start isn't taken out of it.
  const QDeadlineTimer deadline(child.limit);
  QByteArray out;
  bool over = false;
  while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
    // Waits in slices of 1 to 100 ms, so that an exit or the deadline is noticed soon: with 40 ms
    // left it waits 40, with 5000 left it waits 100.
    process.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 100))));
    out += process.readAllStandardOutput();
    if (std::size_t(out.size()) > child.most) {
      over = true;
      break;
    }
  }
  // Still running means out of time or over the size limit. The child is killed and given a second
  // to be reaped before `process` is destroyed.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  // Output can arrive between the last read and the exit, so the rest is drained and the size
  // tested once more.
  out += process.readAllStandardOutput();
  if (over || std::size_t(out.size()) > child.most) return {};
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  return QString::fromUtf8(out);
}

QString plain(std::string_view bytes) {
  // The four-byte marks are tested before the two-byte ones because FF FE 00 00 also begins with
  // the UTF-16LE mark FF FE. Marks that hold NULs need their explicit length, or the literal would
  // end at the first one. After a UTF-8 mark the rest still has to pass the check below.
  if (startsWith(bytes, "\xEF\xBB\xBF"))
    bytes.remove_prefix(3);
  else if (startsWith(bytes, std::string_view("\xFF\xFE\0\0", 4)))
    return decoded(bytes.substr(4), "UTF-32LE");
  else if (startsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)))
    return decoded(bytes.substr(4), "UTF-32BE");
  else if (startsWith(bytes, "\xFF\xFE"))
    return decoded(bytes.substr(2), "UTF-16LE");
  else if (startsWith(bytes, "\xFE\xFF"))
    return decoded(bytes.substr(2), "UTF-16BE");
  // UTF-8 when the bytes are that (and hold no NUL, which UTF-16 text of Latin letters would).
  if (bytes.find('\0') == std::string_view::npos) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) return text;
  }
  if (bytes.size() > std::size_t(INT32_MAX)) return {};
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&status), &ucsdet_close);
  if (U_FAILURE(status)) return {};
  // The detector keeps a pointer to the bytes and owns the match it gives, so both must last until
  // the name has been used.
  ucsdet_setText(detector.get(), bytes.data(), int32_t(bytes.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
  if (U_FAILURE(status) || !match) return {};
  // Below this the detector is guessing: the text is as likely any other encoding's.
  static constexpr int32_t confident = 10;
  if (ucsdet_getConfidence(match, &status) < confident || U_FAILURE(status)) return {};
  const char* name = ucsdet_getName(match, &status);
  if (U_FAILURE(status) || !name) return {};
  QString text = decoded(bytes, name);
  // The converter may leave a byte-order mark in the text as a character.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // A guess that reads as control characters or undecodable bytes is no text.
  for (const QChar c : text)
    if (c == QChar::ReplacementCharacter ||
        (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f'))
      return {};
  return text;
}

}  // namespace Corvane::NoteReaders
