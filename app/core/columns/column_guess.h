#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "core/columns/column_fields.h"

// Guessing which field a column of another package's export holds, from its heading alone.
namespace qr::columns {

/// The whole column names of other exports that are guessed as `field`, in the compact form
/// that `compactName` gives (lower case, letters and digits only), most telling first.
const QStringList& guessedNames(Field field);

/// The words of a heading, in lower case: split at every character that is not a letter or a
/// digit and where a small letter is followed by a capital, so "DateTested" and "Date-Tested"
/// are "date", "tested"; "re" followed by "test" is the one word "retest".
QStringList headingWords(QStringView heading);

/// A field a heading may hold, and how strongly the heading says so.
struct Guess {
    Field field;
    int strength;  ///< higher wins; a whole name outranks any reading of words

    friend bool operator==(const Guess&, const Guess&) = default;
};

/// The fields a heading may hold, strongest first. A heading in a field's list of whole names
/// (`guessedNames`) holds that field. Any other heading is read by its words, and the first of
/// these rules that its words meet decides (so a heading that could feed two fields goes to
/// the more specific one):
///  1. interval, period, frequency, months: Period;
///  2. notes, comments, reason, remarks, fault, failure, defect, repair: Fail Reason;
///  3. next, due, retest, expiry together with date, test, inspection, due or retest (or the
///     word due or retest alone): Retest Date;
///  4. date together with test, tested, inspection, inspected, of test; or tested, inspected
///     with nothing but last, when, on: Date;
///  5. by, tester, engineer, inspector, technician, initials, operator, user, person: Operator;
///  6. id, no, number, ref, barcode alone or with only asset, item, tag, test, equipment,
///     appliance, label: Tag ID when tag, barcode or label is among them, else Test ID, the
///     other of the two as a weaker second choice;
///  7. result, outcome, verdict, pass, fail, status, unless a reading or another check is
///     named (earth, insulation, polarity, leakage, RCD, visual, …) or the item (asset,
///     equipment, service): Result, strongest with test, overall or final, weakest for a bare
///     "Status" (often whether the item is in service);
///  8. room, then sub location, area, location, department: Room;
///  9. building, block: Building;
/// 10. make, manufacturer, brand: Brand;
/// 11. type, description, item, equipment, product, unless the heading also names a test,
///     class, fault, result or place: Appliance.
/// No guess for any other heading.
QList<Guess> guessesFor(QStringView heading);

/// The guess for the columns that no field reads by its own name: every such column is
/// offered to the fields that no column holds. The strongest guess of all is taken first,
/// then the next strongest among the columns and fields still free (ties go to the earlier
/// field in screen order, then the earlier column), so one field never takes two columns and
/// a column never feeds two fields.
Match guessMatch(const ColumnSet& columns);

}  // namespace qr::columns
