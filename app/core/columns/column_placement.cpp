#include "core/columns/column_placement.h"

#include <QFileInfo>

#include "core/columns/column_guess.h"
#include "core/csv/csv_dialect.h"
#include "core/records/appliance.h"

namespace qr::columns {

namespace {

// The record's fields that no column is matched to, with the name each is known by here.
struct OtherField {
    QString Appliance::*member;
    const char* name;
};
const std::array<OtherField, 5>& otherFields() {
    static const std::array<OtherField, 5> fields = {{
        {&Appliance::printMessage, "Print Message"},
        {&Appliance::leakageResult, "Leakage Result"},
        {&Appliance::earthBondResult, "Earth Bond Result"},
        {&Appliance::insulationResult, "Insulation Result"},
        {&Appliance::polarityResult, "Polarity Result"},
    }};
    return fields;
}

// Every "rcd … result" column of a row is read (the first that is not blank gives the result),
// so such columns never hide one another; the trip-time columns are read as one field.
const QString kRcdResult = QStringLiteral("RCD Result");
const QString kRcdTrip = QStringLiteral("RCD Trip Time");

// The column that the reader takes a field from: the first of its keys present, the later of
// two columns of one key.
int holderOf(const ColumnSet& set, const QStringList& keys) {
    for (const QString& key : keys) {
        const int column = static_cast<int>(set.keys.lastIndexOf(key));
        if (column >= 0) return column;
    }
    return -1;
}

// The field a known key belongs to, whether or not another column of the header hides it.
QString fieldOfKey(const QString& key) {
    for (Field field : allFields()) {
        if (knownKeys(field).contains(key)) return fieldLabel(field);
    }
    for (const OtherField& other : otherFields()) {
        if (Appliance::columnKeys(other.member).contains(key))
            return QString::fromLatin1(other.name);
    }
    if (Appliance::isRcdResultKey(key)) return kRcdResult;
    if (Appliance::rcdTripKeys().contains(key)) return kRcdTrip;
    return QString();
}

ColumnSet setOf(QByteArrayView header) {
    return columnSet(QString::fromUtf8(csv::withoutByteOrderMark(header)));
}

// The columns of `later` that feed the merged result column `resultColumn` (-1: none) without
// being read as the result under their own name. Alone, such a column's export would have it
// matched to the result and its "F" read as "Fail"; the merged file reads the column it lands
// under as written, so its values are rewritten on the way in.
QList<int> matchedResultColumns(const ColumnSet& later, int resultColumn,
                                const std::vector<int>& target) {
    QList<int> out;
    if (resultColumn < 0) return out;
    const QStringList& resultKeys = knownKeys(Field::Result);
    for (int c = 0; c < later.size(); ++c) {
        const int to = target.empty() ? c : target[size_t(c)];
        if (to == resultColumn && !resultKeys.contains(later.keys[c])) out.append(c);
    }
    return out;
}

QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Line for line: the same number of columns, at least one field read at the same position in
// both, and no position whose meaning would change: neither a field read elsewhere in the
// other header nor a column whose key stands elsewhere in it (columns moved).
bool readsPositionByPosition(const ColumnSet& first, const QStringList& firstReads,
                             const ColumnSet& later, const QStringList& laterReads) {
    if (first.size() != later.size()) return false;
    bool shared = false;
    for (int p = 0; p < first.size(); ++p) {
        const QString& f = firstReads[p];
        const QString& l = laterReads[p];
        if (first.keys[p] != later.keys[p] &&
            (first.keys.contains(later.keys[p]) || later.keys.contains(first.keys[p]))) {
            return false;
        }
        if (f == l) {
            shared = shared || !f.isEmpty();
            continue;
        }
        if (f.isEmpty() && !firstReads.contains(l)) continue;
        if (l.isEmpty() && !laterReads.contains(f)) continue;
        return false;
    }
    return shared;
}

// A heading for a column that may not stand under its own: its name and the file's, without
// the characters that would split or quote the heading.
QByteArray ownHeading(const QString& name, const QString& file, const QStringList& keys) {
    QString base = QStringLiteral("%1 (%2)").arg(name, QFileInfo(file).fileName());
    base.remove(QLatin1Char(',')).remove(QLatin1Char('"'));
    QString heading = base;
    for (int n = 2; keys.contains(csv::normalizedKey(heading)); ++n) {
        heading = QStringLiteral("%1 %2").arg(base).arg(n);
    }
    return heading.toUtf8();
}

}  // namespace

QStringList columnReadings(const ColumnSet& set) {
    QStringList out;
    out.resize(set.size());
    const Match guess = guessMatch(set);
    for (Field field : allFields()) {
        const int index = static_cast<int>(field);
        if (set.held[index] >= 0) out[set.held[index]] = fieldLabel(field);
        if (guess[index] >= 0) out[guess[index]] = fieldLabel(field);
    }
    for (const OtherField& other : otherFields()) {
        const int column = holderOf(set, Appliance::columnKeys(other.member));
        if (column >= 0) out[column] = QString::fromLatin1(other.name);
    }
    for (int column = 0; column < set.size(); ++column) {
        if (Appliance::isRcdResultKey(set.keys[column])) out[column] = kRcdResult;
    }
    const int trip = holderOf(set, Appliance::rcdTripKeys());
    if (trip >= 0 && out[trip].isEmpty()) out[trip] = kRcdTrip;
    return out;
}

Placement placeColumns(QByteArrayView firstHeader, QByteArrayView mergedHeader,
                       QByteArrayView laterHeader, const QString& firstFile,
                       const QString& laterFile) {
    Placement placement;
    if (csv::withoutByteOrderMark(laterHeader) == csv::withoutByteOrderMark(firstHeader)) {
        return placement;
    }
    const ColumnSet first = setOf(firstHeader);
    const ColumnSet later = setOf(laterHeader);
    const QStringList firstReads = columnReadings(first);
    const QStringList laterReads = columnReadings(later);

    if (readsPositionByPosition(first, firstReads, later, laterReads)) {
        QStringList differing;
        for (int p = 0; p < later.size(); ++p) {
            if (later.keys[p] == first.keys[p]) continue;
            differing.append(
                QStringLiteral("%1 as %2").arg(quoted(later.names[p]), quoted(first.names[p])));
        }
        if (!differing.isEmpty()) {
            placement.warnings.append(
                QStringLiteral("%1: its columns were read as %2's, position by position: %3")
                    .arg(laterFile, firstFile, differing.join(QStringLiteral(", "))));
        }
        placement.resultColumns =
            matchedResultColumns(later, first.held[static_cast<int>(Field::Result)], {});
        return placement;
    }

    QList<QByteArrayView> rawNames;
    csv::splitRaw(csv::withoutByteOrderMark(laterHeader), rawNames);
    ColumnSet merged = setOf(mergedHeader);
    const QStringList mergedReads = columnReadings(merged);
    const int mergedResult = merged.held[static_cast<int>(Field::Result)];
    // For each merged column, the column of this file that feeds it, or -1.
    QList<int> fedBy(merged.size(), -1);
    std::vector<int> target(static_cast<size_t>(later.size()), -1);
    auto place = [&](int column, int to) {
        target[size_t(column)] = to;
        fedBy[to] = column;
    };
    // A column hidden by another of its field in its own file reads as nothing there.
    auto hidden = [&](int column) {
        return later.readAsIs[column] && laterReads[column].isEmpty();
    };

    // Each field the file reads goes where the merged file reads that field.
    for (int c = 0; c < later.size(); ++c) {
        if (laterReads[c].isEmpty() || laterReads[c] == kRcdResult) continue;
        const int to = static_cast<int>(mergedReads.indexOf(laterReads[c]));
        if (to >= 0 && fedBy[to] < 0) place(c, to);
    }
    // The rest under the same key; what is left is added at the end, under its own heading
    // only when that cannot hide a column of the merged file.
    QStringList mergedFields;
    for (int m = 0; m < merged.size(); ++m) {
        mergedFields.append(mergedReads[m].isEmpty() ? fieldOfKey(merged.keys[m]) : mergedReads[m]);
    }
    QStringList lines;
    auto addOrPlace = [&](int c) {
        const int sameKey = static_cast<int>(merged.keys.lastIndexOf(later.keys[c]));
        // Two columns of one key in this file both go there; the later one's value wins, as
        // the reader would read the file.
        if (sameKey >= 0 && (fedBy[sameKey] < 0 || later.keys[fedBy[sameKey]] == later.keys[c])) {
            place(c, sameKey);
            return;
        }
        const QString field = fieldOfKey(later.keys[c]);
        const bool hides = sameKey >= 0 || (!field.isEmpty() && field != kRcdResult &&
                                            mergedFields.contains(field));
        const QString name =
            hides ? ownHeading(later.names[c], laterFile, merged.keys) : later.names[c];
        if (hides) {
            lines.append(QStringLiteral("%1: column %2 added as %3, as its field is read from "
                                        "another column")
                             .arg(laterFile, quoted(later.names[c]), quoted(name)));
        }
        merged.names.append(name);
        merged.keys.append(csv::normalizedKey(name));
        mergedFields.append(hides ? QString() : (field.isEmpty() ? laterReads[c] : field));
        fedBy.append(-1);
        place(c, merged.size() - 1);
        // The heading as the file writes it, quotes and all, unless it had to be renamed.
        placement.added.append(hides ? name.toUtf8() : rawNames.value(c).toByteArray());
    };
    // The columns the file reads first, so that a hidden one can never take their place.
    for (bool hiddenOnes : {false, true}) {
        for (int c = 0; c < later.size(); ++c) {
            if (target[size_t(c)] < 0 && hidden(c) == hiddenOnes) addOrPlace(c);
        }
    }
    QStringList placed;
    for (int c = 0; c < later.size(); ++c) {
        const int to = target[size_t(c)];
        if (to < merged.size() - placement.added.size() && merged.keys[to] != later.keys[c]) {
            placed.append(QStringLiteral("%1: column %2 placed under %3")
                              .arg(laterFile, quoted(later.names[c]), quoted(merged.names[to])));
        }
    }
    placement.warnings = placed + lines;
    if (placement.warnings.isEmpty()) {
        placement.warnings.append(
            QStringLiteral("%1: its columns differ from %2's; its rows were matched by column name")
                .arg(laterFile, firstFile));
    }
    placement.resultColumns = matchedResultColumns(later, mergedResult, target);
    placement.target = std::move(target);
    placement.columns = merged.size();
    return placement;
}

}  // namespace qr::columns
