#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/csv/csv_export.h"

namespace qr {

/// Where each line of a merged file came from: the export (its index in the list merged) and
/// that export's own line number. Kept as runs of consecutive lines, so it stays small however
/// many rows a job has.
class LineOrigins {
public:
    struct Origin {
        int source = -1;     ///< the export's index, or -1 for a line no export gave
        qsizetype line = 0;  ///< the export's line (the merged line when `source` is -1)
    };
    /// Notes that merged line `mergedLine` is line `line` of export `source`; lines are noted
    /// in increasing order.
    void add(qsizetype mergedLine, int source, qsizetype line);
    Origin at(qsizetype mergedLine) const;
    bool isEmpty() const { return _runs.empty(); }

private:
    struct Run {
        qsizetype mergedLine;
        int source;
        qsizetype line;
    };
    std::vector<Run> _runs;
};

/// What a merge met besides the merged text, for the job's check.
struct MergeDetails {
    /// Where each merged line came from.
    LineOrigins origins;
    /// One per export given, in order (a missing export has only its path).
    QList<csv::ExportNotes> notes;
    /// For each export given, the earlier one whose bytes it repeats exactly, or -1.
    QList<int> sameAs;
};

/// Concatenates CSV exports into "merged.csv" in `folder` (the documents folder when empty):
/// the header of the first file that exists and has a line, then every file's data records in
/// the order given, joined by line feeds (no line feed after the last line). Each export is
/// read as csv::ExportText reads it and its records are written as UTF-8, comma-separated
/// lines, one a record; a UTF-8, comma-separated export of one record a line is copied byte
/// for byte. A file whose header equals the first one (a byte-order mark aside), or reads as
/// it column by column, has its records copied unchanged; any other file has its fields placed
/// under the merged columns that read as the same field, and the columns no merged column
/// reads are added to the end of the header (see columns::placeColumns, which also gives the
/// lines added to `warnings`, as is every way an export was read otherwise than a UTF-8,
/// comma-separated one). `columnSources`, when given, receives for each column of the merged
/// header the export it came from; `details` where each merged line came from and what reading
/// the exports met. Missing and empty files are skipped. Returns the merged file's path, or
/// the empty text for an empty list. Throws qr::Error naming the file when one cannot be read,
/// is not text, or the merged file cannot be written; an earlier merged file is then left
/// whole.
QString mergeCsvFiles(const QStringList& paths, const QString& folder = QString(),
                      QStringList* warnings = nullptr, QStringList* columnSources = nullptr,
                      MergeDetails* details = nullptr);

/// The merged text of the files, as written by mergeCsvFiles.
QByteArray mergedCsvText(const QStringList& paths, QStringList* warnings = nullptr,
                         QStringList* columnSources = nullptr, MergeDetails* details = nullptr);

}  // namespace qr
