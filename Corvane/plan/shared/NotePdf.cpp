// The text of PDF notes through poppler-cpp. Built as a module of its own (libcorvane-pdf.so),
// which `NoteReaders::pdf` loads on its first call: poppler and the dozen libraries it brings
// (NSS, libtiff...) are then loaded by the studio only once a PDF note is read, not at every start.
#include "NotePdfModule.hpp"

#include <QStringList>

#include <poppler-document.h>
#include <poppler-page.h>

#include <climits>
#include <memory>

extern "C" void corvane_note_pdf(const char* bytes, std::size_t size, QString* text) {
  text->clear();
  if (size > std::size_t(INT_MAX)) return;
  const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(bytes, int(size)));
  if (!document || document->is_locked()) return;
  QStringList pages;
  for (int i = 0; i < document->pages(); ++i) {
    const std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 = page->text().to_utf8();
    pages << QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  }
  *text = pages.join(u'\n');
}
