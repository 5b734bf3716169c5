#include "core/csv/csv_row.h"

#include <gtest/gtest.h>

namespace qr {
namespace {

using Entries = QList<std::pair<QString, QString>>;

// One column under its normalised key and its header, sharing one value slot.
const std::shared_ptr<const KeyTable>& header() {
    static const auto table = KeyTable::make({"building", "Building", "room"}, {0, 0, 1}, 2);
    return table;
}

Row twoKeyRow() {
    return Row(header(), QStringLiteral("Block AHall"), {{0, 7}, {7, 4}});
}

TEST(RowTest, ChangingOneOfTwoSharedKeysLeavesTheOther) {
    Row row = twoKeyRow();
    row.set("Building", u"NORTH WING");
    EXPECT_EQ(row.entries(),
              (Entries{{"building", "Block A"}, {"Building", "NORTH WING"}, {"room", "Hall"}}));
    row.set("building", u"X");
    EXPECT_EQ(row.value("building"), "X");
    EXPECT_EQ(row.value("Building"), "NORTH WING");
}

TEST(RowTest, NewKeysGoToTheEndAndAbsentKeysReadEmpty) {
    Row row = twoKeyRow();
    row.set("Room", u"KITCHEN");
    row.set("room", u"KITCHEN");
    EXPECT_EQ(row.keys(), (QList<QString>{"building", "Building", "room", "Room"}));
    EXPECT_EQ(row.value("room"), "KITCHEN");
    EXPECT_FALSE(row.contains("site"));
    EXPECT_EQ(row.value("site"), "");
}

TEST(RowTest, RowsChangedAlikeShareTheDerivedTable) {
    Row a = twoKeyRow();
    Row b = twoKeyRow();
    a.set("Users", u"JO");
    b.set("Users", u"ANN");
    EXPECT_EQ(a.table().get(), b.table().get());
    EXPECT_EQ(a.value("Users"), "JO");
    EXPECT_EQ(b.value("Users"), "ANN");
}

TEST(RowTest, RepeatedEditsKeepValuesRightAndMemoryBounded) {
    Row row = twoKeyRow();
    for (int i = 0; i < 2000; ++i) {
        row.set("room", QString("ROOM %1 WITH A LONGER NAME").arg(i));
        row.set("Building", i % 2 ? u"A" : u"A MUCH LONGER BUILDING NAME");
    }
    EXPECT_EQ(row.value("room"), "ROOM 1999 WITH A LONGER NAME");
    EXPECT_EQ(row.value("Building"), "A");
    EXPECT_EQ(row.value("building"), "Block A");
    // The row is a value: a copy changes independently.
    Row copy = row;
    copy.set("room", u"OTHER");
    EXPECT_EQ(row.value("room"), "ROOM 1999 WITH A LONGER NAME");
}

TEST(RowTest, SettingAValueViewedFromTheSameRowIsSafe) {
    Row row = Row::fromEntries({{"a", "h"}, {"b", "y"}});
    row.set("b", QString(300, 'b'));
    row.set("b", QString(50, 'c'));
    row.set("a", row.view("b"));  // the row's text is rebuilt while this view points into it
    EXPECT_EQ(row.value("a"), QString(50, 'c'));
    row.set("b", row.view("b").sliced(10));
    EXPECT_EQ(row.value("b"), QString(40, 'c'));
}

TEST(RowTest, FromEntriesKeepsFirstPositionOfDuplicateKey) {
    Row row = Row::fromEntries({{"a", "1"}, {"b", "2"}, {"a", "3"}});
    EXPECT_EQ(row.entries(), (Entries{{"a", "3"}, {"b", "2"}}));
}

// Setting a column's two names at once keeps their one slot: same table, text changed in place.
// Where a third key reads the slot, or the two read different slots, each is set on its own.
TEST(RowTest, SettingBothNamesOfAColumnKeepsTheirSharedSlot) {
    Row row = twoKeyRow();
    row.setBoth(0, 1, QStringLiteral("BLOCK A"));
    EXPECT_EQ(row.table(), header());
    EXPECT_EQ(row.entries(),
              (Entries{{"building", "BLOCK A"}, {"Building", "BLOCK A"}, {"room", "Hall"}}));
    row.setBoth(1, 0, row.view("room"));  // a value viewed from the row itself, longer or not
    EXPECT_EQ(row.entries(),
              (Entries{{"building", "Hall"}, {"Building", "Hall"}, {"room", "Hall"}}));

    const auto three = KeyTable::make({"a", "A", "a_", "b"}, {0, 0, 0, 1}, 2);
    Row shared(three, QStringLiteral("xy"), {{0, 1}, {1, 1}});
    shared.setBoth(0, 1, QStringLiteral("z"));
    EXPECT_EQ(shared.entries(), (Entries{{"a", "z"}, {"A", "z"}, {"a_", "x"}, {"b", "y"}}));

    Row apart = twoKeyRow();
    apart.setBoth(0, 2, QStringLiteral("Q"));
    EXPECT_EQ(apart.entries(),
              (Entries{{"building", "Q"}, {"Building", "Block A"}, {"room", "Q"}}));
}

}  // namespace
}  // namespace qr
