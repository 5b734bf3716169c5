#pragma once

#include <QByteArray>

#include "platform/cancel.h"

namespace qr::layout {

class Document;
struct LaidOutPages;

/// Lays out a document and writes it as a PDF, returning the file's bytes. Throws qr::Error
/// when the layout fails (a block too tall for a page), a font file cannot be read, or
/// the file cannot be made.
QByteArray renderPdf(const Document& document);
/// Writes pages laid out before as a PDF, returning the file's bytes. `cancel` stops it at the
/// next page with qr::Cancelled.
QByteArray renderPdf(const LaidOutPages& pages, const CancelToken& cancel = {});

}  // namespace qr::layout
