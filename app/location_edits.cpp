// Applying the edited drafts to the rows, and writing the corrected CSV.
//
// Every entry of a list is matched against the rows as they stand at that moment, so a row
// renamed by an earlier entry can be matched again by a later entry with the new key. Rather
// than scanning every row for every entry, each step keeps the rows in buckets by their
// current key and moves a bucket when its entry renames it: one pass over the rows per list.

#include <QHash>

#include "location_editor_controller.h"
#include "platform/documents_folder.h"
#include "platform/file_io.h"
#include "row_columns.h"
#include "text_rules.h"

namespace qr {

namespace {

const QString kSite = QStringLiteral("Site");
const QString kSiteLower = QStringLiteral("site");
const QString kBuilding = QStringLiteral("Building");
const QString kBuildingLower = QStringLiteral("building");
const QString kRoom = QStringLiteral("Room");
const QString kRoomLower = QStringLiteral("room");
const QStringList kTesterKeys{QStringLiteral("Tester Name"), QStringLiteral("testername"),
                              QStringLiteral("Users"),       QStringLiteral("users"),
                              QStringLiteral("User"),        QStringLiteral("user")};

// Indices of things (rows or room entries) grouped by their current key.
template <typename Key>
class Buckets {
public:
    void add(const Key& key, int index) { _buckets[key].append(index); }
    // Takes the indices under `from`; they are filed under `to` again, since what they hold
    // now normalises to `to`.
    QList<int> rename(const Key& from, const Key& to) {
        auto it = _buckets.find(from);
        if (it == _buckets.end()) return {};
        if (from == to) return it.value();
        QList<int> moved = std::move(it.value());
        _buckets.erase(it);
        _buckets[to].append(moved);
        return moved;
    }

private:
    QHash<Key, QList<int>> _buckets;
};

// A row's tester for matching: the first non-empty of the tester name, users and user columns.
QStringView testerOf(const Row& row, RowColumn& name, RowColumn& users, RowColumn& user) {
    for (RowColumn* column : {&name, &users, &user}) {
        QStringView value = text::trimmedView(column->value(row));
        if (!value.isEmpty()) return value;
    }
    return {};
}

}  // namespace

void LocationEditorController::_applySites() {
    RowColumn site({kSite, kSiteLower});
    LocationForms forms;
    Buckets<QString> byKey;
    for (int i = 0; i < rows->size(); ++i) byKey.add(forms.of(site.value((*rows)[i])).key, i);
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const QString text = toDisplay(sites[i]);
        const QString key = normalize(text);
        for (int r : byKey.rename(siteKeys[i], key)) {
            (*rows)[r].set(kSite, text);
            (*rows)[r].set(kSiteLower, text);
        }
        sites[i] = text;
        siteKeys[i] = key;
    }
}

void LocationEditorController::_applyBuildings() {
    RowColumn building({kBuilding, kBuildingLower});
    LocationForms forms;
    Buckets<QString> rowsByKey;
    for (int i = 0; i < rows->size(); ++i) {
        rowsByKey.add(forms.of(building.value((*rows)[i])).key, i);
    }
    Buckets<QString> roomsByKey;
    for (int i = 0; i < rooms.size(); ++i) roomsByKey.add(rooms[i].buildingKey, i);
    for (qsizetype i = 0; i < buildings.size(); ++i) {
        const QString oldKey = buildingKeys[i];
        const QString text = toDisplay(buildings[i]);
        const QString key = normalize(text);
        for (int r : rowsByKey.rename(oldKey, key)) {
            (*rows)[r].set(kBuilding, text);
            (*rows)[r].set(kBuildingLower, text);
        }
        for (int e : roomsByKey.rename(oldKey, key)) {
            rooms[e].buildingKey = key;
            rooms[e].building = text;
        }
        buildings[i] = text;
        buildingKeys[i] = key;
    }
}

void LocationEditorController::_applyRooms() {
    RowColumn building({kBuilding, kBuildingLower});
    RowColumn room({kRoom, kRoomLower});
    LocationForms forms;
    using PairKey = std::pair<QString, QString>;
    Buckets<PairKey> byPair;
    for (int i = 0; i < rows->size(); ++i) {
        const Row& row = (*rows)[i];
        byPair.add({forms.of(building.value(row)).key, forms.of(room.value(row)).key}, i);
    }
    for (RoomEntry& entry : rooms) {
        const QString text = toDisplay(entry.room);
        const QString key = normalize(text);
        for (int r : byPair.rename({entry.buildingKey, entry.roomKey}, {entry.buildingKey, key})) {
            (*rows)[r].set(kRoom, text);
            (*rows)[r].set(kRoomLower, text);
        }
        entry.room = text;
        entry.roomKey = key;
    }
}

void LocationEditorController::_applyTesters() {
    RowColumn name({kTesterKeys[0], kTesterKeys[1]});
    RowColumn users({kTesterKeys[2], kTesterKeys[3]});
    RowColumn user({kTesterKeys[4], kTesterKeys[5]});
    LocationForms forms;
    Buckets<QString> byKey;
    for (int i = 0; i < rows->size(); ++i) {
        byKey.add(forms.of(testerOf((*rows)[i], name, users, user)).key, i);
    }
    for (qsizetype j = 0; j < testers.size(); ++j) {
        const QString text = toDisplay(testers[j]);
        const QString key = normalize(text);
        for (int r : byKey.rename(testerKeys[j], key)) {
            for (const QString& k : kTesterKeys) (*rows)[r].set(k, text);
        }
        testers[j] = text;
        testerKeys[j] = key;
    }
}

QString LocationEditorController::applyEditsAndSaveCorrectedCsv() {
    _applySites();
    _applyBuildings();
    _applyRooms();
    _applyTesters();
    ensureBuildingAndRoom();
    return _saveCorrectedCsv(*rows);
}

QString LocationEditorController::_saveCorrectedCsv(const Rows& rowsToSave) const {
    QString path = platform::documentsPath() + QLatin1Char('/') + correctedFileName(csvPath);
    fileio::writeAtomically(path, correctedCsvText(rowsToSave));
    return path;
}

namespace {

// The reader has no escape for a double quote: every one toggles quoting. A typed double
// quote is written as a right double quotation mark, which reads back as one field and still
// looks like what was typed.
void appendFieldText(QString& out, QStringView value) {
    if (!value.contains(QLatin1Char('"'))) {
        out.append(value);
        return;
    }
    for (QChar c : value) out.append(c == QLatin1Char('"') ? QChar(0x201D) : c);
}

}  // namespace

QByteArray LocationEditorController::correctedCsvText(const Rows& rowsToSave) {
    const QList<QString> header = rowsToSave.isEmpty() ? QList<QString>() : rowsToSave[0].keys();
    QString out;
    for (qsizetype j = 0; j < header.size(); ++j) {
        if (j > 0) out.append(QLatin1Char(','));
        // Header keys go unquoted, except one holding a comma, which would otherwise split.
        bool quote = header[j].contains(QLatin1Char(','));
        if (quote) out.append(QLatin1Char('"'));
        appendFieldText(out, header[j]);
        if (quote) out.append(QLatin1Char('"'));
    }
    out.append(QLatin1Char('\n'));

    // Which slot each header key reads, resolved once per key table.
    QHash<const KeyTable*, QList<int>> plans;
    for (const Row& row : rowsToSave) {
        QList<int>& plan = plans[row.table().get()];
        if (plan.isEmpty() && !header.isEmpty()) {
            for (const QString& key : header) {
                qsizetype index = row.indexOf(key);
                plan.append(index < 0 ? -1 : row.table()->slotOf(index));
            }
        }
        for (qsizetype j = 0; j < header.size(); ++j) {
            if (j > 0) out.append(QLatin1Char(','));
            out.append(QLatin1Char('"'));
            if (plan[j] >= 0) appendFieldText(out, row.slotView(plan[j]));
            out.append(QLatin1Char('"'));
        }
        out.append(QLatin1Char('\n'));
    }
    return out.toUtf8();
}

}  // namespace qr
