#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <string_view>

// The readers of research notes, one per kind, each from the file's bytes to its plain text (an
// empty text when it holds none it can read). Blocking: called off the main thread.
namespace Corvane::NoteReaders {

// A PDF through poppler-cpp (the PDF text module, loaded on the first PDF): the pages' text in
// page order, a line feed between pages.
QString pdf(std::string_view bytes);
// A Word document of today (.docx): the paragraphs of "word/document.xml" in its zip, a line
// feed after each; tabs and breaks kept. The document part is read up to 64 MiB.
QString docx(std::string_view bytes);
// The older Word format (.doc) through antiword, run on a private copy as a child process with
// an argument list, within `limit` and keeping at most `most` bytes of what it prints; nothing
// when antiword is missing, fails, runs out of time or prints more.
struct Child {
  std::chrono::milliseconds limit{10'000};
  std::size_t most = 16 * 1024 * 1024;
};
QString doc(std::string_view bytes, const Child& child = {});
// Rich text: the text of its groups without control words, destinations that hold no text
// (fonts, colours, styles, pictures, "\*" groups) skipped, "\'hh" in the document's code page,
// "\uN" as that character.
QString rtf(std::string_view bytes);
// Any other text: UTF-8 (a byte-order mark dropped), UTF-16 or UTF-32 by its byte-order mark,
// else the encoding ICU's detector is confident of; empty when none is.
QString plain(std::string_view bytes);

}  // namespace Corvane::NoteReaders
