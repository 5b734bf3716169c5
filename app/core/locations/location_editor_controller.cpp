#include "core/locations/location_editor_controller.h"

#include <QSet>
#include <algorithm>

#include "core/csv/row_columns.h"
#include "core/text_rules.h"

namespace qr {

namespace {

// Distinct texts by key, first variant wins; keeps the order in which keys first occur.
class DistinctTexts {
public:
    void add(const QString& key, const QString& display) {
        if (_index.contains(key)) return;
        _index.insert(key, _entries.size());
        _entries.append({display, key});
    }
    // Sorted by display text, then appended to the display and key lists at the same index.
    void fillSorted(QStringList& displays, QStringList& keys) {
        std::stable_sort(_entries.begin(), _entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [display, key] : _entries) {
            displays.append(display);
            keys.append(key);
        }
    }

private:
    QHash<QString, qsizetype> _index;
    QList<std::pair<QString, QString>> _entries;
};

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
    LocationForms forms;
    DistinctTexts siteTexts;
    DistinctTexts buildingTexts;
    DistinctTexts testerTexts;
    QHash<std::pair<QString, QString>, qsizetype> pairIndex;
    // Rows repeat a few texts many times: each distinct raw text (and pair of texts) is looked
    // at once, the rest are recognised by the address of their remembered forms.
    QSet<std::pair<const void*, const void*>> seenPairs;
    QList<RoomEntry> pairs;

    auto addSingle = [&](DistinctTexts& texts, unsigned bit, QStringView value) {
        if (text::isBlank(value)) return;
        const LocationForms::Forms& f = forms.of(value);
        if (f.seen & bit) return;
        f.seen |= bit;
        texts.add(f.key, f.display);
    };

    for (const Row& row : std::as_const(*rows)) {
        addSingle(siteTexts, 1, site.value(row));
        addSingle(buildingTexts, 2, building.value(row));
        const LocationForms::Forms& b = forms.of(building.value(row));
        const LocationForms::Forms& r = forms.of(room.value(row));
        const std::pair<const void*, const void*> seenKey{&b, &r};
        if (!seenPairs.contains(seenKey)) {
            seenPairs.insert(seenKey);
            std::pair<QString, QString> pairKey{b.displayKey, r.displayKey};
            if (!pairIndex.contains(pairKey)) {
                pairIndex.insert(pairKey, pairs.size());
                pairs.append({b.displayKey, r.displayKey, b.display, r.display});
            }
        }
        addSingle(testerTexts, 4, tester.of(row));
    }

    siteTexts.fillSorted(sites, siteKeys);
    buildingTexts.fillSorted(buildings, buildingKeys);
    testerTexts.fillSorted(testers, testerKeys);
    std::stable_sort(pairs.begin(), pairs.end(), [](const RoomEntry& a, const RoomEntry& b) {
        if (a.building != b.building) return a.building < b.building;
        return a.room < b.room;
    });
    rooms = std::move(pairs);
}

QString LocationEditorController::correctedFileName(const QString& csvPath) {
    qsizetype slash = csvPath.lastIndexOf(QLatin1Char('/'));
    QString name = slash < 0 ? csvPath : csvPath.mid(slash + 1);
    return name.replace(QStringLiteral(".csv"), QStringLiteral("_corrected.csv"));
}

}  // namespace qr
