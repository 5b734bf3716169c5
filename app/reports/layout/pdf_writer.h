#pragma once

#include <QByteArray>
#include <QString>

namespace qr::layout {

class Document;

/// Lays out a document and writes it as a PDF, returning the file's bytes. Throws qr::Error
/// when the layout fails (a block too tall for a page) or libharu reports an error.
QByteArray renderPdf(const Document& document);

/// Writes bytes to `path` as a whole: into a temporary file that replaces `path` only once
/// everything is written, so a failure never leaves a partial file. Throws qr::Error naming
/// the path and the reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace qr::layout
