#include "core/locations/location_order.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <algorithm>

namespace qr {
namespace {

Appliance at(const QString& id, const QString& building, const QString& room) {
    Appliance a;
    a.testId = id;
    a.building = building;
    a.room = room;
    return a;
}

QStringList ids(const QList<Appliance>& records) {
    QStringList out;
    for (const Appliance& a : records) out << a.testId;
    return out;
}

TEST(LocationOrder, ComparesTrimmedLowerCasedBuildingThenRoomByCharacterCodes) {
    QList<Appliance> records{at("1", "BA", "X"),   at("2", "B_1", "Z"), at("3", "ba", "A"),
                             at("4", " B_1", "y"), at("5", "", "Q"),    at("6", "BA ", "x"),
                             at("7", "Ba", "\tx"), at("8", "10", "A"),  at("9", "9", "A")};
    sortByLocation(records);
    // "b_1" < "ba" as '_' comes before the lower-case letters; "10" < "9"; an empty building
    // first; "BA X", "BA  x" and "Ba x" are one place and keep their order.
    EXPECT_EQ(ids(records), (QStringList{"5", "8", "9", "4", "2", "3", "1", "6", "7"}));
}

// The order is the one a stable sort with the plain comparison gives, on lists with many
// spellings of few places.
TEST(LocationOrder, MatchesAStableSortOnRandomJobs) {
    const QStringList buildings{"Block A", "block a", " BLOCK A", "Block_B", "Annex", "annex ",
                                "",        "Ä-Wing",  "ä-wing",   "10",      "9"};
    const QStringList rooms{"Kitchen", "kitchen", "Office 2", "office 10", "", " Hall", "HALL"};
    QRandomGenerator random(7);
    for (int run = 0; run < 20; ++run) {
        QList<Appliance> records;
        const int count = random.bounded(1, 400);
        for (int i = 0; i < count; ++i) {
            records.append(at(QString::number(i), buildings[random.bounded(buildings.size())],
                              rooms[random.bounded(rooms.size())]));
        }
        QList<Appliance> expected = records;
        std::stable_sort(
            expected.begin(), expected.end(), [](const Appliance& a, const Appliance& b) {
                auto key = [](const QString& s) { return s.trimmed().toLower(); };
                const int byBuilding = QString::compare(key(a.building), key(b.building));
                if (byBuilding != 0) return byBuilding < 0;
                return QString::compare(key(a.room), key(b.room)) < 0;
            });
        sortByLocation(records);
        ASSERT_EQ(ids(records), ids(expected)) << "run " << run;
    }
}

TEST(LocationOrder, ASortedListSharedWithAnotherIsLeftAlone) {
    QList<Appliance> records{at("1", "A", "1"), at("2", "A", "2"), at("3", "B", "1")};
    const QList<Appliance> shared = records;
    sortByLocation(records);
    // Not detached: both lists still hold the same records in the same memory.
    EXPECT_EQ(records.constData(), shared.constData());

    QList<Appliance> unsorted{at("1", "B", "1"), at("2", "A", "1")};
    const QList<Appliance> other = unsorted;
    sortByLocation(unsorted);
    EXPECT_EQ(ids(unsorted), (QStringList{"2", "1"}));
    EXPECT_EQ(ids(other), (QStringList{"1", "2"}));
}

// Many places of two rooms each: most pairs of rooms compared are two texts not seen before, so
// the check of the order meets its table of lower-cased texts growing between the two texts of
// a comparison, again and again as the places go on. Whichever comparison that falls on, a
// sorted list is still recognised, and a list with one pair out of order is put in order.
TEST(LocationOrder, ManyPlacesOfTwoRoomsEachAreJudgedRight) {
    for (int places : {100, 300}) {
        QList<Appliance> sorted;
        for (int p = 0; p < places; ++p) {
            const QString building = QStringLiteral("B%1").arg(p, 5, 10, QLatin1Char('0'));
            sorted << at(QString::number(2 * p), building, QStringLiteral("R%1a").arg(p))
                   << at(QString::number(2 * p + 1), building, QStringLiteral("R%1b").arg(p));
        }
        const QList<Appliance> shared = sorted;
        QList<Appliance> records = sorted;
        sortByLocation(records);
        EXPECT_EQ(records.constData(), shared.constData()) << places << " places";

        // Each place's rooms swapped in turn, and each place swapped with the one before.
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            QList<Appliance> unsorted = sorted;
            if (i % 2 == 1) {
                std::swap(unsorted[i - 1].room, unsorted[i].room);
            } else {
                std::swap(unsorted[i - 1].building, unsorted[i].building);
                std::swap(unsorted[i - 1].room, unsorted[i].room);
            }
            QStringList expected = ids(unsorted);
            std::swap(expected[i - 1], expected[i]);
            sortByLocation(unsorted);
            ASSERT_EQ(ids(unsorted), expected) << places << " places, pair " << i;
        }
    }
}

}  // namespace
}  // namespace qr
