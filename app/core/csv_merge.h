#pragma once

#include <QString>
#include <QStringList>

namespace qr {

/// Concatenates CSV exports into "merged.csv" in `folder` (the documents folder when empty):
/// the first line of the first file that exists and has a line is the header, then every
/// file's later lines follow unchanged, in the order given, joined by line feeds (no line feed
/// after the last line). Missing and empty files are skipped. Returns the merged file's path,
/// or the empty text for an empty list. Throws qr::Error naming the file when one cannot be
/// read, is not valid UTF-8, or the merged file cannot be written; an earlier merged file is
/// then left whole.
QString mergeCsvFiles(const QStringList& paths, const QString& folder = QString());

/// The merged text of the files, as written by mergeCsvFiles.
QByteArray mergedCsvText(const QStringList& paths);

}  // namespace qr
