#pragma once

#include <QByteArray>

namespace qr::layout {

class Document;

/// Lays out a document and writes it as a PDF, returning the file's bytes. Throws qr::Error
/// when the layout fails (a block too tall for a page), a font file cannot be read, or
/// the file cannot be made.
QByteArray renderPdf(const Document& document);

}  // namespace qr::layout
