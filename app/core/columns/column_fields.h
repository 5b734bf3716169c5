#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

// The fields a column of an export can hold, and what the program reads from the columns of a
// header under the names it knows. Guessing (column_guess.h), the merge's placement of a later
// export's columns (column_placement.h) and the column match (column_match.h) build on this.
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
/// The normalised column keys under which a column already holds the field, in the order the
/// record (and, for the site and the tester, the location editor) looks them up.
const QStringList& knownKeys(Field field);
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

/// For each field, the column it is read from, or -1 for none. Fields the columns already
/// hold under a known key are never part of a match (always -1).
using Match = std::array<int, kFieldCount>;
/// A match of no column.
Match emptyMatch();
/// True when the match reads at least one column.
bool matchesAny(const Match& match);
/// True when the match, with the columns' own known keys, gives test ID or tag ID,
/// appliance or result: something to list each item by.
bool identifiesItems(const ColumnSet& columns, const Match& match);

}  // namespace qr::columns
