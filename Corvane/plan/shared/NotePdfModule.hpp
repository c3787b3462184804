#pragma once
// The interface of the PDF text module (libcorvane-pdf.so), which `NoteReaders::pdf` loads.

#include <QString>

#include <cstddef>

// The text of the PDF in `bytes` into `text`: the pages' text in page order, a line feed between
// pages; empty when the document cannot be read or is locked.
extern "C" void corvane_note_pdf(const char* bytes, std::size_t size, QString* text);

namespace Corvane::NotePdfModule {
inline constexpr char fileName[] = "libcorvane-pdf.so";
inline constexpr char function[] = "corvane_note_pdf";
}  // namespace Corvane::NotePdfModule
