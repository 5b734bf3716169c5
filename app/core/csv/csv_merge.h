#pragma once

#include <QString>
#include <QStringList>

namespace qr {

/// Concatenates CSV exports into "merged.csv" in `folder` (the documents folder when empty):
/// the first line of the first file that exists and has a line is the header, then every
/// file's later lines follow in the order given, joined by line feeds (no line feed after the
/// last line). A file whose header equals the first one (a byte-order mark aside), or reads as
/// it column by column, has its lines copied unchanged; any other file has its fields placed
/// under the merged columns that read as the same field, and the columns no merged column
/// reads are added to the end of the header (see columns::placeColumns, which also gives the
/// lines added to `warnings`). `columnSources`, when given, receives for each column of the
/// merged header the export it came from. Missing and empty files are skipped. Returns the
/// merged file's path, or the empty text for an empty list. Throws qr::Error naming the file
/// when one cannot be read, is not valid UTF-8, or the merged file cannot be written; an
/// earlier merged file is then left whole.
QString mergeCsvFiles(const QStringList& paths, const QString& folder = QString(),
                      QStringList* warnings = nullptr, QStringList* columnSources = nullptr);

/// The merged text of the files, as written by mergeCsvFiles.
QByteArray mergedCsvText(const QStringList& paths, QStringList* warnings = nullptr,
                         QStringList* columnSources = nullptr);

}  // namespace qr
