#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <unordered_map>
#include <vector>

#include "core/csv/row_columns.h"

namespace qr::location {

/// Identity of a location text: trimmed, white space collapsed, lower case.
QString normalize(QStringView text);
/// Written and shown form: trimmed, white space collapsed, upper case.
QString toDisplay(QStringView text);

/// The columns a row's locations and tester are read from and written to, each as its
/// display-cased header key first and its normalised key second.
inline const QStringList kSiteKeys{QStringLiteral("Site"), QStringLiteral("site")};
inline const QStringList kBuildingKeys{QStringLiteral("Building"), QStringLiteral("building")};
inline const QStringList kRoomKeys{QStringLiteral("Room"), QStringLiteral("room")};
/// The tester's name comes from the first present of these pairs, in this order, and a
/// corrected tester is written to all six keys.
inline const QStringList kTesterKeys{QStringLiteral("Tester Name"), QStringLiteral("testername"),
                                     QStringLiteral("Users"),       QStringLiteral("users"),
                                     QStringLiteral("User"),        QStringLiteral("user")};
/// The other columns the records read the tester from. A row without any of the columns above
/// has its tester read from the first present of these pairs; a corrected tester is written to
/// each of them that the row holds, so that every report reads the correction.
inline const QStringList kOperatorKeys{
    QStringLiteral("Operator Name"), QStringLiteral("operatorname"), QStringLiteral("Tester"),
    QStringLiteral("tester"),        QStringLiteral("Tested By"),    QStringLiteral("testedby")};

}  // namespace qr::location

namespace qr {

/// Remembers the display form and the key of each distinct raw location text, since a job's
/// rows repeat a few hundred texts many thousand times.
class LocationForms {
public:
    struct Forms {
        QString display;     ///< toDisplay(raw)
        QString key;         ///< normalize(raw)
        QString displayKey;  ///< normalize(toDisplay(raw)); differs from key only for rare letters
        mutable unsigned seen = 0;  ///< free bits for a pass over the rows to mark visits
        mutable int scratch = -1;   ///< free for a pass over the rows (a bucket number)
    };
    const Forms& of(QStringView raw);

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(QStringView v) const { return qHash(v); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    std::unordered_map<QString, Forms, Hash, Equal> _memo;
};

/// The tester a row is read as, in the editor's list and where a correction is applied: the
/// first of the tester columns (location::kTesterKeys, then location::kOperatorKeys) that
/// holds a value in the row, trimmed. A tester column that is empty, in a row or in every row,
/// does not hide the one beside it that the records read the tester from.
class RowTester {
public:
    RowTester();
    QStringView of(const Row& row);

private:
    std::vector<RowColumn> _columns;
};

}  // namespace qr
