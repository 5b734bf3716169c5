#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/csv/csv_merge.h"

// What the job's check finds, and where each row of a job came from, so that a finding names
// the export and its own lines.
namespace qr::job {

/// Tells whether the reports have a font for a character (the printing layer knows; the
/// doors hand its answer over).
using PrintableCheck = std::function<bool(char32_t c)>;

/// What a finding is about; a screen groups findings by it.
enum class FindingKind {
    UnclearResult,         ///< results that are neither pass nor fail
    ColumnsReadAsOne,      ///< a column whose values another column of the same field hides
    UnreadableDate,        ///< test or re-test dates that do not read
    RolledOverDate,        ///< dates whose day or month is out of range
    UnlikelyYear,          ///< dates read as a year before 1900 or far ahead
    MonthFirstDates,       ///< an export whose dates are read month first
    SameExportTwice,       ///< an export given twice, or one repeating another byte for byte
    ShortRows,             ///< rows of fewer fields than the header
    LongRows,              ///< rows with values beyond the header
    UnprintableCharacter,  ///< characters no font of the reports has
};

/// One finding of the check.
struct Finding {
    FindingKind kind;
    QString file;        ///< the export it is about
    qsizetype rows = 0;  ///< the rows it concerns (for a whole export: the export's rows)
    QString text;        ///< one line, "<file>: …", as the batch command prints it

    friend bool operator==(const Finding&, const Finding&) = default;
};

/// Text from an export as a finding or a warning shows it: each control character (U+0000 to
/// U+001F, U+007F to U+009F) written as "\x1B", so that a terminal or a screen shows it rather
/// than acting on it (an escape sequence would clear a terminal).
QString visibleText(const QString& text);
/// A value from an export as a finding quotes it: visibleText in double quotes.
QString quotedValue(const QString& value);

/// The heading findings of `kind` are grouped under ("Results that are neither pass nor fail").
QString findingTitle(FindingKind kind);

/// Where each row of a job came from: the export and that export's own line.
class RowPlaces {
public:
    struct Place {
        int file = 0;        ///< index into files()
        qsizetype line = 0;  ///< the export's line
    };

    RowPlaces() : RowPlaces(QStringList(), LineOrigins(), {}) {}
    /// Rows read from a merged file whose lines came from `files` as `origins` says, row r from
    /// merged line `mergedLines[r]`. A merged line no export gave is the first file's; rows
    /// without a known line are taken to be lines 2 and on, in order.
    RowPlaces(QStringList files, LineOrigins origins, std::vector<qsizetype> mergedLines);

    Place at(qsizetype row) const;
    const QStringList& files() const { return _files; }
    const QString& file(int index) const { return _files[index]; }

private:
    QStringList _files;
    LineOrigins _origins;
    std::vector<qsizetype> _mergedLines;
};

}  // namespace qr::job
