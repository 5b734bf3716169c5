#include "core/locations/location_editor_controller.h"

#include <gtest/gtest.h>

#include "core/csv/csv_parser.h"
#include "test_support.h"

namespace qr {
namespace {

using Entries = QList<std::pair<QString, QString>>;

class DraftsTest : public testing::IsolatedTest {
protected:
    LocationEditorController fromCsv(const QByteArray& csv) {
        QString path = tempPath("job.csv");
        testing::writeFile(path, csv);
        return LocationEditorController(path, std::make_shared<Rows>(CsvParser::parseCsv(path)));
    }
};

TEST(LocationTextForms, NormalizeAndDisplay) {
    EXPECT_EQ(LocationEditorController::normalize(u" north \t  Wing "), "north wing");
    EXPECT_EQ(LocationEditorController::toDisplay(u" north \t  Wing "), "NORTH WING");
    EXPECT_EQ(LocationEditorController::toDisplay(QString(QChar(0xFEFF)) + "a\u00A0b"), "A B");
    EXPECT_EQ(LocationEditorController::normalize(u""), "");
}

TEST_F(DraftsTest, NoRowsGiveEmptyLists) {
    LocationEditorController c("x.csv", std::make_shared<Rows>());
    EXPECT_TRUE(c.sites.isEmpty() && c.buildings.isEmpty() && c.rooms.isEmpty() &&
                c.testers.isEmpty() && c.siteKeys.isEmpty() && c.buildingKeys.isEmpty() &&
                c.testerKeys.isEmpty());
}

TEST_F(DraftsTest, MissingBuildingAndRoomGetDefaultsUnderAllFourKeys) {
    auto c = fromCsv("Test ID\n1\n2\n");
    for (const Row& row : *c.rows) {
        EXPECT_EQ(row.entries(), (Entries{{"testid", row.value("testid")},
                                          {"Test ID", row.value("testid")},
                                          {"Building", "NO BUILDING"},
                                          {"building", "NO BUILDING"},
                                          {"Room", "UNKNOWN ROOM"},
                                          {"room", "UNKNOWN ROOM"}}));
    }
    EXPECT_EQ(c.buildings, QStringList{"NO BUILDING"});
    ASSERT_EQ(c.rooms.size(), 1);
    EXPECT_EQ(c.rooms[0],
              (RoomEntry{"no building", "unknown room", "NO BUILDING", "UNKNOWN ROOM"}));
    EXPECT_TRUE(c.sites.isEmpty());
}

TEST_F(DraftsTest, VariantsMergeFirstWinsAndListsAreSortedByCodeUnit) {
    auto c = fromCsv(
        "Site,Building,Room,Tester Name,Users\n"
        "Main, north   wing ,Kitchen,,Ann\n"
        "main,North Wing,KITCHEN ,Bob,\n"
        ",Block 2,Kitchen,bob ,\n"
        ",Block 10,,Zed,\n"
        ",block 10,hall,,\n");
    EXPECT_EQ(c.sites, QStringList{"MAIN"});
    EXPECT_EQ(c.siteKeys, QStringList{"main"});
    EXPECT_EQ(c.buildings, (QStringList{"BLOCK 10", "BLOCK 2", "NORTH WING"}));
    EXPECT_EQ(c.buildingKeys, (QStringList{"block 10", "block 2", "north wing"}));
    // A row's tester is its first tester column that holds a value: an empty "Tester Name"
    // does not hide a filled "Users", so the tester is listed and can be corrected.
    EXPECT_EQ(c.testers, (QStringList{"ANN", "BOB", "ZED"}));
    QList<RoomEntry> expected{
        {"block 10", "hall", "BLOCK 10", "HALL"},
        {"block 10", "unknown room", "BLOCK 10", "UNKNOWN ROOM"},
        {"block 2", "kitchen", "BLOCK 2", "KITCHEN"},
        {"north wing", "kitchen", "NORTH WING", "KITCHEN"},
    };
    EXPECT_EQ(c.rooms, expected);
}

TEST_F(DraftsTest, EnsureBuildingAndRoomTwiceChangesNothing) {
    auto c = fromCsv("Building,room\n a ,\n,b\n");
    Rows before = *c.rows;
    c.ensureBuildingAndRoom();
    EXPECT_EQ(*c.rows, before);
    EXPECT_EQ((*c.rows)[0].entries(), (Entries{{"building", "A"},
                                               {"Building", "A"},
                                               {"room", "UNKNOWN ROOM"},
                                               {"Room", "UNKNOWN ROOM"}}));
}

TEST_F(DraftsTest, ControllerChangesTheRowsItWasGiven) {
    auto rows = std::make_shared<Rows>(Rows{Row::fromEntries({{"Room", "x"}})});
    LocationEditorController c("a.csv", rows);
    EXPECT_EQ(c.rows.get(), rows.get());
    EXPECT_EQ((*rows)[0].value("room"), "X");
}

}  // namespace
}  // namespace qr
