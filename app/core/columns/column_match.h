#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

#include "core/columns/column_fields.h"
#include "core/columns/column_guess.h"
#include "platform/errors.h"

namespace qr::platform {
class KeyValueStore;
}

// Exports of other testing packages name their columns their own way. A column match says
// which of their columns holds each field the reports and the location editor read; applied,
// it gives those columns the headings of the exports the program knows, and from then on the
// job runs as for a known export.
namespace qr::columns {

/// Reads the first line of the file at `path` and says whether it needs a match. A missing or
/// empty file needs none. Throws qr::Error naming the file when it cannot be read.
bool fileNeedsMatch(const QString& path);

/// The store key a match of these columns is remembered under; the same for the same set of
/// column names in any order.
QString storeKey(const ColumnSet& columns);
/// The match remembered for these columns, or nothing when none was remembered (or what was
/// stored cannot be read, and the guess serves instead). Throws what the store throws.
std::optional<Match> rememberedMatch(const platform::KeyValueStore& store,
                                     const ColumnSet& columns);
/// Remembers the match for these columns, "None" choices included. Throws qr::Error when the
/// store cannot save it.
void rememberMatch(platform::KeyValueStore& store, const ColumnSet& columns, const Match& match);

/// A value of a matched result column as the reports get it: "P" and "Passed" are "Pass", "F"
/// and "Failed" are "Fail" (any case, around white space); anything else is unchanged. A
/// column the record reads as the result under its own name is never matched, so its values
/// are read as written.
QString resultAsRead(const QString& value);
/// One raw CSV field of a matched result column as `matchedCsvText` writes it: the field as it
/// stands unless `resultAsRead` reads its value otherwise.
QByteArray resultFieldAsRead(QByteArrayView field);

/// The CSV text with the match applied: each matched column first, in field order, under its
/// field's heading, then every other column as it was, in its place; the data lines follow
/// the same order, fields beyond the header stay at the end. The values of a matched result
/// column are written as `resultAsRead` reads them. Line feeds end the lines as the merge writes
/// them.
QByteArray matchedCsvText(const QByteArray& csv, const QString& path, const ColumnSet& columns,
                          const Match& match);
/// Writes the matched text of `csv` to `path` whole and atomically. A match of no column
/// writes nothing and returns false. Throws qr::Error naming the file when it cannot be
/// written; the earlier file is then left as it was.
bool writeMatchedCsv(const QString& path, const QByteArray& csv, const ColumnSet& columns,
                     const Match& match);

/// The first `count` non-blank values of every column, cleaned as the reader cleans them, from
/// the data lines of a CSV text.
QList<QStringList> sampleValues(const QByteArray& csv, const QString& path, int count = 3);

/// What a job starts a match from: the file's text and columns, and the remembered match or,
/// without one, the guess.
struct Proposal {
    QString path;  ///< the file the text was read from
    QByteArray csv;
    ColumnSet columns;
    Match match = emptyMatch();
    bool remembered = false;
};
/// The proposal for the file at `path` (a missing file reads as empty).
Proposal proposeMatch(const QString& path, const platform::KeyValueStore& store);
/// True when the proposal is worth showing the user: the export has data rows, and it needs a
/// match or the remembered match or the guess reads some column.
bool offersMatch(const Proposal& proposal);

/// The columns of the CSV text that hold a value in some data line and that nothing reads:
/// neither a known key nor `match`, and not one of `decided` (columns the user said are to be
/// read as nothing). In column order.
QList<int> unreadColumns(const QByteArray& csv, const QString& path, const ColumnSet& columns,
                         const Match& match, const QList<int>& decided = {});

/// The export a column of the merged header came from, for messages.
using ColumnSource = std::function<QString(int column)>;
/// One line per matched column: `po.csv: column "Asset Id" read as Test ID`.
QStringList matchWarnings(const ColumnSet& columns, const Match& match,
                          const ColumnSource& sourceOf);
/// One line per column: `po.csv: column "Visual" is not read`.
QStringList unreadWarnings(const ColumnSet& columns, const QList<int>& unread,
                           const ColumnSource& sourceOf);

/// One match set by hand: a column (its name as written) read as a field, or as none.
struct HandMatch {
    QString column;
    std::optional<Field> field;  ///< nothing: the column is not read as any field

    friend bool operator==(const HandMatch&, const HandMatch&) = default;
};
/// "COLUMN=FIELD" (split at the last "="), FIELD a field's name or "None". Nothing when the
/// text has no "=", no column, or names no field.
std::optional<HandMatch> parseHandMatch(QStringView text);

/// Thrown when no column of an export can be read as test ID, tag ID, appliance or result, so
/// that a caller can say how its user names the columns.
class NoItemColumns : public Error {
public:
    using Error::Error;
};

/// The columns of a merged export as a job without a screen settled them.
struct SettledColumns {
    ColumnSet columns;           ///< the export's columns before the match
    Match match = emptyMatch();  ///< what was applied; nothing matched: the file is untouched
    QList<int> unread;           ///< columns holding values that nothing reads (see unreadColumns)
};

/// Matches the columns of the merged export at `mergedPath` for a job without a screen: the
/// remembered match (else the guess), with the matches set by hand on top, is applied to the
/// file when it reads any column; otherwise the file is left untouched. Columns set by hand to
/// none are not counted among the unread ones. Throws qr::Error naming `source` (the export
/// the header came from) when a hand-set column does not exist or cannot be matched, and
/// NoItemColumns when no column can be read as test ID, tag ID, appliance or result (the
/// error lists the columns).
SettledColumns matchMergedColumns(const QString& mergedPath, const QString& source,
                                  const QList<HandMatch>& hand,
                                  const platform::KeyValueStore& store);

}  // namespace qr::columns
