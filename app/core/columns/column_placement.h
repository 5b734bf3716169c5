#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/columns/column_fields.h"

// Where the columns of a later export go when the exports of one job are merged under the
// first one's header: by what each column is read as, not by how its heading is spelt.
namespace qr::columns {

/// What each column of a header is read as: the field of the record or of the location
/// editor that it gives (under a known key, or guessed), or the empty text when it gives
/// none. A column that a key earlier in its field's lookup order shadows gives none.
QStringList columnReadings(const ColumnSet& columns);

/// The placement of one later export's columns in the merged file.
struct Placement {
    /// Empty when the export's lines are copied as they stand (its header is the first's, or
    /// reads as the first's position by position). Otherwise, for each column of the later
    /// header, the merged column its fields go to.
    std::vector<int> target;
    /// The headings to add at the end of the merged header, as they are to be written.
    QList<QByteArray> added;
    /// The number of columns of the merged file with them added.
    int columns = 0;
    /// One line per column placed under another heading (or one line for the whole file).
    QStringList warnings;
    /// The columns of the later header whose values are to be written as a matched result
    /// column's (see resultFieldAsRead): those that land under the merged file's "Result"
    /// column without being a "Result" column themselves.
    QList<int> resultColumns;
};

/// Places the columns of `laterHeader` (of the export `laterFile`) in the merged file whose
/// header is so far `mergedHeader`: the header of `firstFile` followed by the columns earlier
/// exports added.
///
/// A header equal to the first one (a byte-order mark aside) is copied line for line without a
/// word. So is one of the same length whose every column reads as the same field as the first
/// header's column at its position, or where one of the two reads as no field and the other's
/// field is read nowhere else in the other header (spellings of one instrument family); one
/// warning then names the headings that differ. Otherwise each column goes under the merged
/// column that is read as the same field (first by the same normalised key, then by the field
/// its key or the guess gives it), one column of the file to one merged column, and only the
/// columns read as no field or as a field that no merged column holds are added at the end; a
/// column that the merged file would read instead of its own column for that field (a second
/// column of one field) is added under its heading followed by the file's name, so that it can
/// never hide the values of the rows above it. Each column placed under another heading is
/// named in a warning: `c.csv: column "Period" placed under "Test Period"`.
///
/// A column that lands under the merged file's "Result" column (by position or by field) and
/// is not itself a "Result" column is read as in its own file, where it would be a matched
/// result column: it is named in `resultColumns`, and "P"/"F", "Passed"/"Failed" in it are
/// read as "Pass"/"Fail".
Placement placeColumns(QByteArrayView firstHeader, QByteArrayView mergedHeader,
                       QByteArrayView laterHeader, const QString& firstFile,
                       const QString& laterFile);

}  // namespace qr::columns
