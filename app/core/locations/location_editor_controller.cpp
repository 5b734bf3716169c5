#include "core/locations/location_editor_controller.h"

#include <QHash>
#include <algorithm>
#include <numeric>

#include "core/csv/row_columns.h"
#include "core/text_rules.h"

namespace qr {

namespace {

// Distinct texts by key, first variant wins; keeps the order in which keys first occur.
class DistinctTexts {
public:
    /// The number of the entry for `key`, made with `display` on first use.
    int add(const QString& key, const QString& display) {
        auto it = _index.constFind(key);
        if (it != _index.constEnd()) return it.value();
        const int number = int(_entries.size());
        _index.insert(key, number);
        _entries.append({display, key});
        return number;
    }
    // Sorted by display text, then appended to the display and key lists at the same index.
    // Returns, for each entry by its number, its index in the lists.
    std::vector<int> fillSorted(QStringList& displays, QStringList& keys) {
        std::vector<int> order(size_t(_entries.size()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return _entries[a].first < _entries[b].first; });
        std::vector<int> indexOf(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            indexOf[size_t(order[i])] = int(i);
            displays.append(_entries[order[i]].first);
            keys.append(_entries[order[i]].second);
        }
        return indexOf;
    }

private:
    QHash<QString, int> _index;
    QList<std::pair<QString, QString>> _entries;
};

// Each row's entry number made its index in the sorted list.
void renumber(std::vector<int>& owned, const std::vector<int>& indexOf) {
    for (int& entry : owned) {
        if (entry != RowOwners::kNone) entry = indexOf[size_t(entry)];
    }
}

}  // namespace

LocationEditorController::LocationEditorController(QString csvPath, std::shared_ptr<Rows> rows)
    : rows(rows ? std::move(rows) : std::make_shared<Rows>()), csvPath(std::move(csvPath)) {
    ensureBuildingAndRoom();
    rebuildDraftsFromRows();
}

void LocationEditorController::ensureBuildingAndRoom() {
    RowColumn building(location::kBuildingKeys);
    RowColumn room(location::kRoomKeys);
    LocationForms forms;
    RowKeyPair setBuilding(location::kBuildingKeys[0], location::kBuildingKeys[1]);
    RowKeyPair setRoom(location::kRoomKeys[0], location::kRoomKeys[1]);
    for (Row& row : *rows) {
        QStringView b = text::trimmedView(building.value(row));
        QStringView r = text::trimmedView(room.value(row));
        // Copies: setting a key may move the row's text that the views point into.
        const QString newBuilding = b.isEmpty() ? noBuilding : forms.of(b).display;
        const QString newRoom = r.isEmpty() ? unknownRoom : forms.of(r).display;
        setBuilding.set(row, newBuilding);
        setRoom.set(row, newRoom);
    }
}

void LocationEditorController::rebuildDraftsFromRows() {
    sites.clear();
    buildings.clear();
    rooms.clear();
    testers.clear();
    siteKeys.clear();
    buildingKeys.clear();
    testerKeys.clear();

    RowColumn site(location::kSiteKeys);
    RowColumn building(location::kBuildingKeys);
    RowColumn room(location::kRoomKeys);
    RowTester tester;
    // One memory of forms per column: the entry number a raw text has found is its column's.
    LocationForms siteForms;
    LocationForms buildingForms;
    LocationForms roomForms;
    LocationForms testerForms;
    DistinctTexts siteTexts;
    DistinctTexts buildingTexts;
    DistinctTexts testerTexts;
    auto owned = std::make_shared<RowOwners>();
    const size_t count = size_t(rows->size());
    owned->site.resize(count);
    owned->building.resize(count);
    owned->room.resize(count);
    owned->tester.resize(count);
    QHash<std::pair<QString, QString>, int> pairIndex;
    // Rows repeat a few texts many times: each distinct raw text (and pair of texts) is looked
    // at once, the rest are recognised by the address of their remembered forms.
    QHash<std::pair<const void*, const void*>, int> seenPairs;
    QList<RoomEntry> pairs;

    auto entryOf = [](DistinctTexts& texts, const LocationForms::Forms& f, QStringView value) {
        if (text::isBlank(value)) return RowOwners::kNone;
        if (f.scratch < 0) f.scratch = texts.add(f.key, f.display);
        return f.scratch;
    };

    for (size_t i = 0; i < count; ++i) {
        const Row& row = std::as_const(*rows)[qsizetype(i)];
        const QStringView siteText = site.value(row);
        owned->site[i] = entryOf(siteTexts, siteForms.of(siteText), siteText);
        const QStringView buildingText = building.value(row);
        const LocationForms::Forms& b = buildingForms.of(buildingText);
        owned->building[i] = entryOf(buildingTexts, b, buildingText);
        const LocationForms::Forms& r = roomForms.of(room.value(row));
        const std::pair<const void*, const void*> seenKey{&b, &r};
        auto seen = seenPairs.constFind(seenKey);
        if (seen == seenPairs.constEnd()) {
            const std::pair<QString, QString> pairKey{b.displayKey, r.displayKey};
            auto found = pairIndex.constFind(pairKey);
            if (found == pairIndex.constEnd()) {
                found = pairIndex.insert(pairKey, int(pairs.size()));
                pairs.append({b.displayKey, r.displayKey, b.display, r.display});
                // The pair's caption follows the building entry of its first row.
                owned->roomBuilding.push_back(owned->building[i]);
            }
            seen = seenPairs.insert(seenKey, found.value());
        }
        owned->room[i] = seen.value();
        const QStringView testerText = tester.of(row);
        owned->tester[i] = entryOf(testerTexts, testerForms.of(testerText), testerText);
    }

    renumber(owned->site, siteTexts.fillSorted(sites, siteKeys));
    const std::vector<int> buildingIndex = buildingTexts.fillSorted(buildings, buildingKeys);
    renumber(owned->building, buildingIndex);
    renumber(owned->roomBuilding, buildingIndex);
    renumber(owned->tester, testerTexts.fillSorted(testers, testerKeys));

    std::vector<int> order(size_t(pairs.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&pairs](int x, int y) {
        const RoomEntry& a = pairs[x];
        const RoomEntry& b = pairs[y];
        if (a.building != b.building) return a.building < b.building;
        return a.room < b.room;
    });
    std::vector<int> roomIndex(order.size());
    std::vector<int> roomBuilding(order.size());
    rooms.reserve(pairs.size());
    for (size_t i = 0; i < order.size(); ++i) {
        roomIndex[size_t(order[i])] = int(i);
        roomBuilding[i] = owned->roomBuilding[size_t(order[i])];
        rooms.append(std::move(pairs[order[i]]));
    }
    owned->roomBuilding = std::move(roomBuilding);
    renumber(owned->room, roomIndex);
    owners = std::move(owned);
}

QString LocationEditorController::correctedFileName(const QString& csvPath) {
    qsizetype slash = csvPath.lastIndexOf(QLatin1Char('/'));
    QString name = slash < 0 ? csvPath : csvPath.mid(slash + 1);
    return name.replace(QStringLiteral(".csv"), QStringLiteral("_corrected.csv"));
}

}  // namespace qr
