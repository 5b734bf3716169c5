#include "core/locations/location_editor_controller.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/csv/csv_parser.h"
#include "core/records/appliance.h"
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

// One step of a user at the location editor: a field given a text, a save, or "Refresh view".
struct Step {
    char list;  // 's' site, 'b' building, 'r' room, 't' tester; '.' save; 'R' refresh
    int index = 0;
    QString text;
};
const Step kSave{'.', 0, {}};
const Step kRefresh{'R', 0, {}};

struct EditCase {
    const char* what;
    QByteArray csv;
    QList<Step> steps;
    QStringList rows;           // each row of the corrected file as "SITE|BUILDING|ROOM|TESTER"
    QStringList captions = {};  // the rooms' building captions at the end, when given
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.what;
}

class EditSequenceTest : public testing::IsolatedTest,
                         public ::testing::WithParamInterface<EditCase> {};

// An entry's edits go to the rows it stood for on screen, whatever other entries were given
// the same text by earlier saves.
TEST_P(EditSequenceTest, EachFieldsTextIsWhatItsOwnRowsGet) {
    const EditCase& c = GetParam();
    const QString path = tempPath("job.csv");
    testing::writeFile(path, c.csv);
    LocationEditorController drafts(path, std::make_shared<Rows>(CsvParser::parseCsv(path)));
    drafts.outputFolder = tempPath("out");
    ASSERT_TRUE(QDir().mkpath(drafts.outputFolder));
    QString saved;
    for (const Step& step : c.steps) {
        switch (step.list) {
            case 's':
                drafts.sites[step.index] = step.text;
                break;
            case 'b':
                drafts.buildings[step.index] = step.text;
                break;
            case 'r':
                drafts.rooms[step.index].room = step.text;
                break;
            case 't':
                drafts.testers[step.index] = step.text;
                break;
            case '.':
                saved = drafts.applyEditsAndSaveCorrectedCsv();
                break;
            case 'R':
                drafts.ensureBuildingAndRoom();
                drafts.rebuildDraftsFromRows();
                break;
        }
    }
    QStringList rows;
    // What the corrected file holds, and the tester that the records print from it.
    for (const Row& row : CsvParser::parseCsv(saved)) {
        rows.append(QStringList{row.value("site"), row.value("building"), row.value("room"),
                                Appliance::fromMap(row).operatorName}
                        .join('|'));
    }
    EXPECT_EQ(rows, c.rows);
    if (!c.captions.isEmpty()) {
        QStringList captions;
        for (const RoomEntry& entry : drafts.rooms) captions.append(entry.building);
        EXPECT_EQ(captions, c.captions);
    }
}

const QByteArray kTwoSites =
    "Test ID,Site,Building,Room,Tester Name\n1,Depot,Main,Kitchen,Ann\n2,Yard,Main,Kitchen,Ann\n";

INSTANTIATE_TEST_SUITE_P(
    Edits, EditSequenceTest,
    ::testing::Values(
        EditCase{"SitesMergedThenOneRenamedAway",
                 kTwoSites,
                 {{'s', 1, "depot"}, kSave, {'s', 1, "yard west"}, kSave},
                 {"DEPOT|MAIN|KITCHEN|ANN", "YARD WEST|MAIN|KITCHEN|ANN"}},
        EditCase{"BuildingsMergedThenOneRenamedAway",
                 "Building,Room\nA,R1\nB,R2\n",
                 {{'b', 0, "Same"}, {'b', 1, "same"}, kSave, {'b', 1, "Other"}, kSave},
                 {"|SAME|R1|", "|OTHER|R2|"},
                 {"SAME", "OTHER"}},
        EditCase{"RoomsOfABuildingMergedThenOneRenamedAway",
                 "Building,Room\nMain,Kitchen\nMain,Office\n",
                 {{'r', 1, "kitchen"}, kSave, {'r', 1, "store"}, kSave},
                 {"|MAIN|KITCHEN|", "|MAIN|STORE|"}},
        EditCase{"TestersMergedThenOneRenamedAway",
                 "Test ID,Room,Tester Name\n1,K,Ann\n2,K,Bob\n",
                 {{'t', 1, "ann"}, kSave, {'t', 1, "bo"}, kSave},
                 {"|NO BUILDING|K|ANN", "|NO BUILDING|K|BO"}},
        // The tester is read from the first tester column that holds a value.
        EditCase{"TestersBesideAnEmptyTesterNameMergedThenOneRenamedAway",
                 "Test ID,Room,Tester Name,Operator Name\n1,K,,Ann\n2,K,,Bob\n",
                 {{'t', 1, "ann"}, kSave, {'t', 1, "bob jones"}, kSave},
                 {"|NO BUILDING|K|ANN", "|NO BUILDING|K|BOB JONES"}},
        // Rooms: ANNEX KITCHEN, MAIN HALL, MAIN KITCHEN. MAIN is merged into ANNEX; its
        // kitchen, renamed, takes its own rows and not those of ANNEX's kitchen.
        EditCase{"ARoomWhoseBuildingWasMergedKeepsItsOwnRows",
                 "Building,Room\nMain,Kitchen\nMain,Hall\nAnnex,Kitchen\n",
                 {{'b', 1, "annex"}, kSave, {'r', 2, "scullery"}, kSave},
                 {"|ANNEX|SCULLERY|", "|ANNEX|HALL|", "|ANNEX|KITCHEN|"},
                 {"ANNEX", "ANNEX", "ANNEX"}},
        EditCase{"ABuildingRenamedOntoAnotherAndBack",
                 "Building,Room\nA,Kitchen\nB,Kitchen\n",
                 {{'b', 0, "b"}, kSave, {'r', 0, "hall"}, kSave, {'b', 0, "a"}, kSave},
                 {"|A|HALL|", "|B|KITCHEN|"},
                 {"A", "B"}},
        // Before, the first site's rows were taken again by the second entry and became C.
        EditCase{"OneSaveGivesASiteAnotherSitesNameWhileThatOneIsRenamed",
                 kTwoSites,
                 {{'s', 0, "yard"}, {'s', 1, "c"}, kSave},
                 {"YARD|MAIN|KITCHEN|ANN", "C|MAIN|KITCHEN|ANN"}},
        // Buildings: MAIN, NO BUILDING; rooms: MAIN KITCHEN, NO BUILDING STORE.
        EditCase{"AClearedBuildingAndRoomAreFilledInAndTakeTheirRowsBackWhenRetyped",
                 "Building,Room\nMain,Kitchen\n,Store\n",
                 {{'b', 0, ""}, {'r', 0, " "}, kSave, {'b', 0, "main"}, {'r', 0, "pantry"}, kSave},
                 {"|MAIN|PANTRY|", "|NO BUILDING|STORE|"}},
        EditCase{"AClearedSiteOrTesterRetypedLeavesRowsThatNeverHadOne",
                 "Test ID,Site,Room,Tester Name\n1,Depot,K,Ann\n2,,K,\n",
                 {{'s', 0, ""}, {'t', 0, ""}, kSave, {'s', 0, "depot"}, {'t', 0, "ann"}, kSave},
                 {"DEPOT|NO BUILDING|K|ANN", "|NO BUILDING|K|"}},
        // Refreshed, the lists show one DEPOT entry, which stands for both rows.
        EditCase{"RefreshMakesMergedEntriesOne",
                 kTwoSites,
                 {{'s', 1, "depot"}, kSave, kRefresh, {'s', 0, "yard"}, kSave},
                 {"YARD|MAIN|KITCHEN|ANN", "YARD|MAIN|KITCHEN|ANN"}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace qr
