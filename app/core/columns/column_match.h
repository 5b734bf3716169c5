#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

#include "platform/errors.h"

namespace qr::platform {
class KeyValueStore;
}

// Exports of other testing packages name their columns their own way. A column match says
// which of their columns holds each field the reports and the location editor read; applied,
// it gives those columns the headings of the exports the program knows, and from then on the
// job runs as for a known export.
namespace qr::columns {

/// The fields a column can be matched to, in the order the match screen lists them.
enum class Field {
    TestId,
    TagId,
    Date,
    Period,
    Site,
    Building,
    Room,
    Appliance,
    Brand,
    Result,
    FailReason,
    RetestDate,
    Operator,
};
inline constexpr int kFieldCount = 13;

/// Every field, in screen order.
const std::array<Field, kFieldCount>& allFields();
/// The name shown for a field: "Test ID", "Tag ID", "Date", … "Operator".
QString fieldLabel(Field field);
/// The heading a column matched to the field is given, as the known exports write it.
QString fieldHeading(Field field);
/// The field a user names: its label or its heading, in any case, spacing or punctuation
/// ("test id", "TESTID", "Brand/Make"). Nothing for any other text.
std::optional<Field> fieldNamed(QStringView text);
/// The column names of other exports that are guessed as `field`, in the compact form that
/// `compactName` gives (lower case, letters and digits only).
const QStringList& guessedNames(Field field);
/// A header reduced for guessing: the reader's normalised key with every other character that
/// is not a letter or a digit dropped too, so "Retest (Months)" gives "retestmonths".
QString compactName(QStringView header);

/// The columns of a CSV header and what the program already reads from them.
struct ColumnSet {
    QStringList names;  ///< each column's header as written, trimmed (for the user)
    QStringList keys;   ///< each column's normalised key, as the reader makes it
    /// For each column: true when the record or the location editor reads it under its own
    /// name. Such a column is never matched again.
    QList<bool> readAsIs;
    /// For each field, the column that already holds it under a known key, or -1.
    std::array<int, kFieldCount> held{};

    int size() const { return static_cast<int>(names.size()); }
    bool holds(Field field) const { return held[static_cast<int>(field)] >= 0; }
    /// The first column of this name (as written, trimmed), or -1.
    int indexOf(const QString& name) const { return static_cast<int>(names.indexOf(name)); }
};

/// The column set of a header line as the reader splits it.
ColumnSet columnSet(QStringView headerLine);
/// The column set of the first line of a CSV text; an empty set for an empty text. Throws
/// qr::Error naming `path` when that line is not valid UTF-8.
ColumnSet columnSetOfText(const QByteArray& csv, const QString& path);

/// True when the columns hold none of test ID or tag ID, appliance and result under a known
/// key: the reports would come out empty without a match.
bool needsMatch(const ColumnSet& columns);
/// Reads the first line of the file at `path` and says whether it needs a match. A missing or
/// empty file needs none. Throws qr::Error naming the file when it cannot be read.
bool fileNeedsMatch(const QString& path);

/// For each field, the column it is read from, or -1 for none. Fields the columns already
/// hold under a known key are never part of a match (always -1).
using Match = std::array<int, kFieldCount>;
/// A match of no column.
Match emptyMatch();
/// The guess: for each field not already held, in field order, the first of its guessed names
/// that a column not read as it is and not yet taken has (compared by `compactName`).
Match guessMatch(const ColumnSet& columns);
/// True when the match, with the columns' own known keys, gives test ID or tag ID,
/// appliance or result: something to list each item by.
bool identifiesItems(const ColumnSet& columns, const Match& match);
/// True when the match reads at least one column.
bool matchesAny(const Match& match);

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

/// A value of a matched result column as the reports get it: "P" and "F" (any case, around
/// white space) are "Pass" and "Fail"; anything else is unchanged.
QString resultAsRead(const QString& value);

/// The CSV text with the match applied: each matched column first, in field order, under its
/// field's heading, then every other column as it was, in its place; the data lines follow
/// the same order, fields beyond the header stay at the end. "P" and "F" in a matched result
/// column become "Pass" and "Fail". Line feeds end the lines as the merge writes them.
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
    QByteArray csv;
    ColumnSet columns;
    Match match = emptyMatch();
    bool remembered = false;
};
/// The proposal for the file at `path` (a missing file reads as empty).
Proposal proposeMatch(const QString& path, const platform::KeyValueStore& store);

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

/// Matches the columns of the merged export at `mergedPath` for a job without a screen. When
/// the export needs a match or `hand` sets some, the remembered match (else the guess), with
/// the hand-set ones on top, is applied to the file; otherwise the file is left untouched.
/// Returns one line per matched column, "<source>: column "Asset Id" read as Test ID", where
/// `source` names the export the header came from. Throws qr::Error naming `source` when a
/// hand-set column does not exist or cannot be matched, and NoItemColumns when no column can
/// be read as test ID, tag ID, appliance or result (the error lists the columns).
QStringList matchMergedColumns(const QString& mergedPath, const QString& source,
                               const QList<HandMatch>& hand, const platform::KeyValueStore& store);

}  // namespace qr::columns
